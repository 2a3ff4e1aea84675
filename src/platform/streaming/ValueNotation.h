// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The notation of single values in the component text form, shared by the writer and
// its tests: line breaks, string literals and data blocks.
#include <string>
#include <string_view>

// Lines end with CR LF; each level is two more blanks.
void AppendNewLine(std::string& out, int level);
// A string as it follows "Path = " on a line of the given level: '' when empty; quoted
// runs, with a quote and every character below 32 written outside them as #n; over 64
// characters the string moves to the next lines, one level deeper, in pieces of at
// most 64 characters, each line but the last ending " +".
void AppendString(std::string& out, std::string_view text, int level);
// Raw bytes as they follow "Path = ": "{" hex digits "}", on lines of 32 bytes one
// level deeper when there are 32 bytes or more.
void AppendData(std::string& out, std::string_view bytes, int level);
