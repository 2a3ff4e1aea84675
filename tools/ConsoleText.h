// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store holds Windows-1252 bytes; the console speaks the locale's encoding.
#include <string>

// Raises ToolError (bad input) for a character that Windows-1252 lacks.
std::string FromConsole(const std::string& text);
// The store's bytes for the console, control characters shown as ShownOnConsole shows them.
std::string ToConsole(const std::string& bytes);
// Console text with every control character (C0, DEL, C1) shown as \xNN: names and data
// come from the store or a .reg file, and an ESC sequence among them must not reach the
// terminal, which would take it as a command (to retitle or reprogram it).
std::string ShownOnConsole(const std::string& text);
