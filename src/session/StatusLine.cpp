// SPDX-License-Identifier: GPL-3.0-or-later
#include "session/StatusLine.h"

namespace {
bool isBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}
} // namespace

std::string_view TrimStatus(std::string_view status) {
    // An escape that starts a colour code is text: the pane draws the code as a colour.
    while (!status.empty() && isBlankOrControl(status.front()) && !status.starts_with("\x1b["))
        status.remove_prefix(1);
    while (!status.empty() && isBlankOrControl(status.back()))
        status.remove_suffix(1);
    return status;
}

bool IsBareGoodbye(std::string_view trimmed) {
    return trimmed == "221";
}
