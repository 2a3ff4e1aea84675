// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text between the terminal and the store or server: the locale's encoding on one side,
// Windows-1252 bytes on the other.
#include <string>
#include <string_view>

// The locale's text as Windows-1252 bytes; what names the text in the error. Raises
// CliError (usage) for a character Windows-1252 lacks.
std::string FromLocalText(const std::string& text, const std::string& what);
// Raises that CliError for text, which holds a character Windows-1252 lacks.
[[noreturn]] void RefuseLocalText(const std::string& text, const std::string& what);
// Printable ASCII, as most names and reply lines are: the same bytes in Windows-1252 and
// in UTF-8, with no control character or colour code to show or drop.
inline bool IsPrintableAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (c < ' ' || c > '~') return false;
    return true;
}
// Stored or received bytes as UTF-8 for a message or a column: control characters shown
// as \xNN, so a name cannot move the cursor, retitle the terminal or break a column.
std::string ShownText(const std::string& bytes);
