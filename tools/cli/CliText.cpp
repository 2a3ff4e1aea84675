// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliText.h"

#include "CliError.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/Win1252.h"

#include <QString>
#include <algorithm>

std::string FromLocalText(const std::string& text, const std::string& what) {
    const auto bytes = localToBytes(text);
    if (!bytes)
        throw CliError(kExitUsage, what + " '" + localWithControlsShown(text) +
                                       "' holds a character that Windows-1252 cannot carry");
    return *bytes;
}

std::string ShownText(const std::string& bytes) {
    // Printable ASCII is shown as it is, in UTF-8 too: the common case needs no conversion.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return c >= 0x20 && c < 0x7f; })) return bytes;
    return withControlsShown(fromBytes(bytes)).toStdString();
}
