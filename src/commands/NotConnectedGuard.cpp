// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/NotConnectedGuard.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"

// Tests the connection before touching the dialogs, so a connected client passes without a message
// box; on false the command handlers return before they send anything.
bool PassesNotConnectedGuard(const TNMFTP& ftp) {
    if (ftp.Connected()) return true;
    dialogs().ShowMessage("Duh! Connect to a SiTE first...");
    return false;
}
