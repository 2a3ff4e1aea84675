// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyCommands.h"

#include "ConsoleText.h"
#include "ToolError.h"
#include "core/key/ConsoleMasterPassword.h"
#include "core/key/KeyringKey.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKeyChange.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

void report(const SiteLeft& left) {
    std::fprintf(stderr, "zefrun-reg: site %s: %s; left unchanged\n", ToConsole(left.site).c_str(),
                 left.why.c_str());
}

// A copy of the store file alone must not give away a password under the old key.
void wipeOldPages(const KeyChangeOutcome& outcome) {
    if (!outcome.oldPagesLeft) return;
    std::fprintf(stderr, "zefrun-reg: another program's open transaction keeps the old key's pages in the "
                         "store; waiting for it to end to wipe them\n");
    while (!WipeOldKeyPages())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::fprintf(stderr, "zefrun-reg: the old key's pages are wiped\n");
}

} // namespace

KeyInForce ConsoleKeyInForce(const Arguments& args, SecretBytes* password) {
    const MasterPasswordSource console = ConsoleMasterPassword(args.Value(kMasterPasswordFile));
    try {
        return ProfileKeyInForce([&](int attempt) {
            std::optional<SecretBytes> given = console(attempt);
            if (given && password) *password = given->copy();
            return given;
        });
    } catch (const EKeyUnavailable& failure) {
        throw ToolError(kExitBadInput, ConsoleKeyFailure(failure) + "; nothing was changed");
    }
}

KeyInForce NewKeyringKeyOnConsole() {
    try {
        return NewKeyringKey();
    } catch (const EKeyringFailure& failure) {
        throw ToolError(kExitBadInput, "cannot keep the key in the desktop keyring: " + failure.Message() +
                                           "; nothing was changed");
    }
}

int ChangeKey(const KeyInForce& from, const KeyInForce& to) {
    const KeyChangeOutcome outcome = ChangeProfileKey(from, to, [](size_t sites) {
        // Said before the first write; the crash trials aim at what follows.
        std::printf("re-enciphering the passwords of %zu saved site(s)\n", sites);
        std::fflush(stdout);
    });
    wipeOldPages(outcome);
    if (!outcome.staleItem.empty())
        std::fprintf(stderr, "zefrun-reg: the old \"%s\" item stays in the desktop keyring: %s\n",
                     kKeyringItemName, outcome.staleItem.c_str());
    for (const SiteLeft& left : outcome.left)
        report(left);
    std::printf("%d site(s) rekeyed, %zu left unchanged\n", outcome.rekeyed, outcome.left.size());
    return outcome.left.empty() ? kExitOk : kExitSomeLeft;
}
