// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The test every command runs first: while not connected it tells the operator so
// and the command does nothing else.
class TNMFTP;

// True when connected; otherwise shows "Duh! Connect to a SiTE first..." and returns false.
bool PassesNotConnectedGuard(const TNMFTP& ftp);
