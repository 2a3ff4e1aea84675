// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the console tools take in (text in the locale's encoding, whole streams) and how
// they show text that comes from the store or a server. The tools turn a failure into
// their own error line and exit code.
#include <QString>
#include <cstdio>
#include <optional>
#include <string>

// Text in the locale's encoding (typed, or from a file).
QString localText(std::string_view local);
// The locale's text as Windows-1252 bytes; nothing when a character has no such byte.
std::optional<std::string> localToBytes(const std::string& local);
// Everything left in the stream; nothing when reading it fails.
std::optional<std::string> readAllOf(std::FILE* stream);
// The text with every control character (C0, DEL, C1) shown as \xNN: names, data and
// replies come from the store, a file or a server, and an ESC sequence among them must
// not reach the terminal, which would take it as a command (to retitle or reprogram it).
QString withControlsShown(const QString& text);
// Text in the locale (typed, or from a file), control characters shown as \xNN.
std::string localWithControlsShown(const std::string& local);
