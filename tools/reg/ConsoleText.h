// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store holds Windows-1252 bytes; the console speaks the locale's encoding.
#include <string>

// Raises ToolError (bad input) for a character that Windows-1252 lacks.
std::string FromConsole(const std::string& text);
// The store's bytes for the console, control characters shown as \xNN.
std::string ToConsole(const std::string& bytes);
