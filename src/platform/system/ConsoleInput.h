// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the console tools take in: text in the locale's encoding, and whole streams.
// The tools turn a failure into their own error line and exit code.
#include <cstdio>
#include <optional>
#include <string>

// The locale's text as Windows-1252 bytes; nothing when a character has no such byte.
std::optional<std::string> localToBytes(const std::string& local);
// Everything left in the stream; nothing when reading it fails.
std::optional<std::string> readAllOf(std::FILE* stream);
