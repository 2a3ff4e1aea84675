// SPDX-License-Identifier: GPL-3.0-or-later
// rekey OLD NEW: every saved site's password from the old profile cipher key to the new
// one, and the new key stored as the setting, in one transaction. rekey alone, on a
// protected store: a fresh key under the same protection (a new keyring item; a new salt
// for the same master password).
#include "Commands.h"
#include "ConsoleText.h"
#include "KeyCommands.h"
#include "ToolError.h"
#include "core/key/NewProfileKey.h"

int RunRekey(const Arguments& args) {
    SecretBytes password;
    const KeyInForce from = ConsoleKeyInForce(args, &password);
    const bool keysGiven = !args.positional.empty();
    if (from.protection.kind != Protection::None) {
        if (keysGiven)
            throw ToolError(kExitBadInput,
                            "the saved passwords are protected by " + ProtectionText(from.protection.kind) +
                                ": rekey without keys gives them a fresh key; nothing was changed");
        const bool master = from.protection.kind == Protection::MasterPassword;
        return ChangeKey(from, master ? NewMasterKey(password) : NewKeyringKeyOnConsole());
    }
    if (args.positional.size() != 2) throw ToolError(kExitBadInput, "usage: zefrun-reg rekey OLD NEW");
    const std::string oldKey = FromConsole(args.positional[0]);
    const std::string newKey = FromConsole(args.positional[1]);
    // An empty setting reads as the default key, so passwords under "" would be stranded.
    if (newKey.empty()) throw ToolError(kExitBadInput, "the new key must not be empty");
    // A wrong OLD would leave every password behind under the key the program stops using.
    if (from.key != oldKey)
        throw ToolError(kExitBadInput, "the old key is not the profile cipher key the sites are saved under; "
                                       "nothing was changed");
    return ChangeKey(from, UnprotectedKey(newKey));
}
