// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What protect, unprotect and rekey share: the key in force read as the console reads it,
// and a key change carried out and reported.
#include "Arguments.h"
#include "core/key/KeyInForce.h"

#include <string>

// The switch that gives the master password the store is protected with.
inline constexpr char kMasterPasswordFile[] = "--master-password-file";
// The switch that gives protect master its new master password.
inline constexpr char kNewMasterPasswordFile[] = "--password-file";

// The key in force; a master password from --master-password-file or the terminal.
// Raises ToolError (bad input) with the way out when it cannot be had. password, when
// given, receives the master password that opened the key.
KeyInForce ConsoleKeyInForce(const Arguments& args, SecretBytes* password = nullptr);
// NewKeyringKey, its failure a ToolError (bad input).
KeyInForce NewKeyringKeyOnConsole();
// Re-enciphers every saved site from from to to and records to, telling the sites left
// and the count on the console. The exit code: kExitSomeLeft when a site was left.
int ChangeKey(const KeyInForce& from, const KeyInForce& to);
