// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What zefrun-cli writes: its output, and the error lines on standard error.
#include <QByteArray>
#include <cstdio>
#include <string>
#include <string_view>

// Raise CliError (usage) when the output cannot take the bytes.
void WriteOutput(std::FILE* out, std::string_view bytes);
void WriteOutput(std::FILE* out, const QByteArray& bytes);
void FlushOutput(std::FILE* out);
// Whether the server's colours reach the terminal: the lines written on standard error
// then reset the colour first, when it is a terminal.
void UseTerminalColour(bool used);
// One line "zefrun-cli: ..." on standard error.
void PrintErrorLine(const std::string& line);
// A status text on standard error, with its line end when endsLine.
void PrintStatusText(const std::string& text, bool endsLine);
