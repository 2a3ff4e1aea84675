// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/ConsoleMasterPassword.h"

#include "platform/system/SecretCommand.h"
#include "platform/system/SecretInput.h"

namespace {
// Long enough for a passphrase typed into a pinentry the command opens.
constexpr int kCommandTimeOutMs = 120000;
} // namespace

// The source holds copies of both options, so it may outlive the caller's strings. A file wins
// over a command, and the terminal is asked only when neither is given. The attempt number is
// ignored: a file or command is read anew at each try.
MasterPasswordSource ConsoleMasterPassword(const std::optional<std::string>& file,
                                           const std::optional<std::string>& command) {
    return [file, command](int) -> std::optional<SecretBytes> {
        if (file) return ReadOwnerOnlyFirstLine(*file);
        if (command) return ReadCommandFirstLine(*command, kCommandTimeOutMs);
        return ReadFromTerminal("Master password of the saved passwords: ", true);
    };
}

std::string ConsoleKeyFailure(const EKeyUnavailable& failure) {
    // The keyring's own text may run over lines; the tools print one.
    std::string why = failure.Message();
    // Each line break becomes one blank, so the length stays the same.
    for (char& c : why)
        if (c == '\n' || c == '\r') c = ' ';
    // Advice is added only where the operator can act on it. A wrong password leaves the switch
    // with the bare reason, and with no default case a compiler can warn of a kind not handled
    // here.
    switch (failure.Why()) {
    case EKeyUnavailable::KeyringUnreachable:
        return why + "; for cron or ssh without the desktop session, protect them with a master password "
                     "(zefrun-reg protect master) and give --master-password-file FILE";
    case EKeyUnavailable::KeyringItemMissing:
        return why + "; run where that keyring is (zefrun-reg unprotect there makes the store portable)";
    case EKeyUnavailable::NoMasterPassword:
        return why +
               "; type it on a terminal or give --master-password-file FILE (readable by its owner only)";
    case EKeyUnavailable::WrongMasterPassword:
        break;
    }
    return why;
}
