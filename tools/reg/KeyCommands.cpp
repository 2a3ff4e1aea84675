// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyCommands.h"

#include "ConsoleText.h"
#include "ToolError.h"
#include "core/key/ConsoleMasterPassword.h"
#include "core/key/ConsoleOldKeyPages.h"
#include "core/key/KeyringKey.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKeyChange.h"

#include <cstdio>

namespace {

// Fetches the key in force, makes a keyring key and carries out a key change for the commands,
// putting failures and results into console terms. The two functions that obtain a key turn its
// failure into a ToolError; ChangeKey then takes both keys and does the writing through
// ChangeProfileKey.
void report(const SiteLeft& left) {
    std::fprintf(stderr, "zefrun-reg: site %s: %s; left unchanged\n", ToConsole(left.site).c_str(),
                 left.why.c_str());
}

} // namespace

KeyInForce ConsoleKeyInForce(const Arguments& args, SecretBytes* password) {
    const MasterPasswordSource console = ConsoleMasterPassword(args.value(kMasterPasswordFile));
    try {
        KeyInForce key = ProfileKeyInForce([&](int attempt) {
            std::optional<SecretBytes> given = console(attempt);
            // Each attempt overwrites the copy, so after success it holds the password of the last
            // attempt, the one that opened the key.
            if (given && password) *password = given->copy();
            return given;
        });
        WipeOldKeyPagesWaiting(key.oldPagesLeft, "zefrun-reg");
        return key;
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
        // Output to a pipe or file is buffered; without the flush this line could appear after the
        // writes it announces, or be lost if the process dies.
        std::fflush(stdout);
    });
    WipeOldKeyPagesWaiting(outcome.oldPagesLeft, "zefrun-reg");
    if (!outcome.staleItem.empty())
        std::fprintf(stderr, "zefrun-reg: the old \"%s\" item stays in the desktop keyring: %s\n",
                     kKeyringItemName, outcome.staleItem.c_str());
    for (const SiteLeft& left : outcome.left)
        report(left);
    std::printf("%d site(s) rekeyed, %zu left unchanged\n", outcome.rekeyed, outcome.left.size());
    // A site left unchanged does not stop the others; it shows only in the report and in this exit
    // code.
    return outcome.left.empty() ? kExitOk : kExitSomeLeft;
}
