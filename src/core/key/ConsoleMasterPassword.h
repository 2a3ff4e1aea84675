// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The master password for the console tools: the first line of the file given
// (--master-password-file, only its owner may read it), or of what the command given
// writes (--master-password-command), else typed on the terminal.
#include "core/key/KeyInForce.h"

#include <optional>
#include <string>

// A file that cannot be used raises Exception when the password is asked for; with no
// file and no terminal the source gives nothing.
MasterPasswordSource ConsoleMasterPassword(const std::optional<std::string>& file,
                                           const std::optional<std::string>& command = std::nullopt);
// The failure's one line for a console tool: why, and the way out where there is one.
std::string ConsoleKeyFailure(const EKeyUnavailable& failure);
