// SPDX-License-Identifier: GPL-3.0-or-later
// protect keyring|master and unprotect: the saved passwords' key moved into the desktop
// keyring, derived from a master password, or back into the store.
#include "Commands.h"
#include "KeyCommands.h"
#include "ToolError.h"
#include "core/key/MasterPassword.h"
#include "core/key/NewProfileKey.h"
#include "platform/registry/RegistryNames.h"
#include "platform/system/SecretInput.h"

#include <cstdio>

namespace {

// The new master password: the first line of --password-file, else typed twice. A weak one
// is refused from the file and asked again on the terminal.
SecretBytes newMasterPassword(const Arguments& args) {
    // The file is read once and cannot be asked again, so each problem with it ends the command
    // instead of going round the loop below.
    if (auto file = args.value(kNewMasterPasswordFile)) {
        SecretBytes password;
        try {
            password = ReadOwnerOnlyFirstLine(*file);
        } catch (const Exception& error) {
            throw ToolError(kExitBadInput, error.Message() + "; nothing was changed");
        }
        if (auto weak = MasterPasswordWeakness(password.view()))
            throw ToolError(kExitBadInput, "the new master password in " + *file + " is weak: " + *weak +
                                               "; choose a stronger one; nothing was changed");
        return password;
    }
    // Only a weak password goes round again; no answer, an empty one or a mismatch leaves by
    // ToolError.
    for (;;) {
        auto first = ReadFromTerminal("New master password: ", true);
        if (!first)
            throw ToolError(kExitBadInput,
                            "protect master needs the new master password: type it on a terminal or "
                            "give --password-file FILE (readable by its owner only)");
        // Tested before the weakness check, so an empty answer is a way out of the loop rather
        // than one more prompt.
        if (first->isEmpty()) throw ToolError(kExitBadInput, "the master password must not be empty");
        if (auto weak = MasterPasswordWeakness(first->view())) {
            std::fprintf(stderr, "zefrun-reg: that master password is weak: %s; type a stronger one\n",
                         weak->c_str());
            continue;
        }
        const auto again = ReadFromTerminal("The new master password again: ", true);
        // A second prompt that yields nothing is treated like one that differs: the password is
        // not accepted unconfirmed.
        if (!again || *again != *first)
            throw ToolError(kExitBadInput, "the two master passwords differ; nothing was changed");
        return std::move(*first);
    }
}

// --yes skips the question. Without it a missing answer is an error, not a no, so a script learns
// that nothing was done.
bool confirmed(const Arguments& args) {
    if (args.has("--yes")) return true;
    const auto answer =
        ReadFromTerminal("The saved passwords will be under a key kept in the store: anyone with "
                         "a copy of the store can read them. Go on? [y/N] ",
                         false);
    if (!answer)
        throw ToolError(kExitBadInput,
                        "unprotect asks before it goes on: answer on a terminal, or give --yes");
    const std::string said(answer->view());
    // Whatever is not "y" or "yes", the empty answer included, counts as no, as the capital N in
    // the prompt promises.
    return SameName(said, "y") || SameName(said, "yes");
}

} // namespace

int RunProtect(const Arguments& args) {
    const std::string how = args.positional[0];
    const bool keyring = SameName(how, "keyring");
    if (!keyring && !SameName(how, "master"))
        throw ToolError(kExitBadInput, "protect takes keyring or master, not '" + how + "'");
    // Refused rather than ignored, since the password in that file would protect nothing when the
    // key goes to the keyring.
    if (keyring && args.has(kNewMasterPasswordFile))
        throw ToolError(kExitBadInput, std::string(kNewMasterPasswordFile) + " goes with protect master");
    // Every question is asked before anything changes.
    const KeyInForce from = ConsoleKeyInForce(args);
    // Comes after the key in force has been had: if that fails, no keyring key is made and no new
    // password asked for.
    const KeyInForce to = keyring ? NewKeyringKeyOnConsole() : NewMasterKey(newMasterPassword(args));
    return ChangeKey(from, to);
}

int RunUnprotect(const Arguments& args) {
    const KeyInForce from = ConsoleKeyInForce(args);
    // Checked before the confirmation, so nobody is asked to agree to a change that has nothing to
    // do.
    if (from.protection.kind == Protection::None)
        throw ToolError(kExitBadInput, "the saved passwords are not protected; nothing was changed");
    if (!confirmed(args)) {
        // Declining is a valid outcome and not a failure, hence kExitOk.
        std::printf("nothing was changed\n");
        return kExitOk;
    }
    return ChangeKey(from, UnprotectedKey());
}
