// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a console program takes in past its standard input: a secret or an answer typed
// on the terminal, or a secret read from a file that only its owner can read.
#include "platform/system/SecretBytes.h"

#include <optional>
#include <string>

// One line typed on the controlling terminal after prompt, without its line end; with
// hidden the terminal does not echo it. Nothing when the process has no terminal or the
// input ends first.
std::optional<SecretBytes> ReadFromTerminal(const std::string& prompt, bool hidden);
// The first line of the regular file at path, without its line end; a FIFO or device is
// refused without waiting on it. Raises Exception naming the file when it cannot be read,
// is not a regular file, belongs to another user, when its group or others have any
// permission on it, or when that line is empty or longer than 1 KiB.
SecretBytes ReadOwnerOnlyFirstLine(const std::string& path);
