// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/EchoMask.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// The commands whose words after the fixed text hold a secret: the fixed text, and which
// word (1-based) is the secret. The bar's catalogue rows compose these lines.
const struct {
    std::string_view fixedText;
    int secretWord;
} kMaskedCommands[] = {
    {"SITE ADDUSER ", 2},
};

// glftpd takes its commands in either case.
bool startsWithName(std::string_view line, std::string_view prefix) {
    return line.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), line.begin(),
                      [](unsigned char a, unsigned char b) { return std::toupper(a) == std::toupper(b); });
}

void maskWord(std::string& line, size_t from, int word) {
    for (int n = 1;; ++n) {
        const size_t start = line.find_first_not_of(' ', from);
        if (start == std::string::npos) return;
        const size_t end = std::min(line.find(' ', start), line.size());
        if (n == word) {
            std::fill(line.begin() + long(start), line.begin() + long(end), '*');
            return;
        }
        from = end;
    }
}

} // namespace

std::string MaskedEcho(const std::string& line) {
    std::string shown = line;
    for (const auto& command : kMaskedCommands)
        if (startsWithName(line, command.fixedText))
            maskWord(shown, command.fixedText.size(), command.secretWord);
    return shown;
}
