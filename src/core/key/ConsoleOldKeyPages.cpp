// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/ConsoleOldKeyPages.h"

#include "core/key/ProfileKeyChange.h"

#include <chrono>
#include <cstdio>
#include <thread>

// Returns silently when nothing is left to wipe; otherwise tries every 50 milliseconds, with no
// time limit, until WipeOldKeyPages reports success, so the caller blocks for as long as that
// takes.
void WipeOldKeyPagesWaiting(bool oldPagesLeft, const char* program) {
    if (!oldPagesLeft) return;
    std::fprintf(stderr,
                 "%s: another program's open transaction keeps the old key's pages in the store; waiting for "
                 "it to end to wipe them\n",
                 program);
    while (!WipeOldKeyPages())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fprintf(stderr, "%s: the old key's pages are wiped\n", program);
}
