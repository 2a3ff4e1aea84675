// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of a run: those given as arguments, with "-" replaced by the commands
// read from standard input, one a line.
#include <cstdio>
#include <string>
#include <vector>

// The commands a script's text holds: each line without its line end and the blanks
// around it; blank lines and lines whose first character (after blanks) is '#' are
// skipped. Raises CliError (usage) naming the line for a character Windows-1252 lacks.
std::vector<std::string> CommandsOfText(const std::string& text);
// Reads all of input at the place of "-", before anything is connected, so a script
// that cannot be read sends nothing.
std::vector<std::string> ExpandCommands(const std::vector<std::string>& given, std::FILE* input);
