// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A secret from where secrets live: the first line a command writes, as backup tools take
// a passphrase command ("pass show zefrun", "secret-tool lookup ...").
#include "platform/system/SecretBytes.h"

#include <string>

// Runs command with /bin/sh, its standard input empty, for timeoutMs at most, and returns
// the first line of its output without its line end. Raises Exception in one line when it
// cannot start, fails (with the last line of its error output), does not finish in time,
// or writes no password on its first line.
SecretBytes ReadCommandFirstLine(const std::string& command, int timeoutMs);
