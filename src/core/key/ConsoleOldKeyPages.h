// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A console tool after a key change (its own, or a cost raise at unlock) that another
// program's open transaction kept from wiping the old key's pages: it says so on standard
// error and waits for that transaction to end, so a copy of the store file alone taken
// after it gives no password away.

// Returns at once when oldPagesLeft is false; program names the tool in its lines.
void WipeOldKeyPagesWaiting(bool oldPagesLeft, const char* program);
