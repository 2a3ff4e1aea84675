// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyInForce.h"

#include "core/key/KeyringKey.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKey.h"
#include "core/key/ProfileKeyChange.h"

namespace {

// Gets the key the saved passwords are enciphered under, from wherever the protection record says
// it is: the store, the desktop keyring or a master password lock. ProfileKeyInForce returns that
// key together with the record it was read by. KeyChangeSince later compares the pair with the
// store, and RequireKeyInForce turns a difference into an exception, so a caller holding a key can
// find out that another program replaced it.
SecretBytes keyringKey(const std::string& item) {
    try {
        return ReadKeyringKey(item);
    } catch (const EKeyringFailure& failure) {
        const bool missing = failure.Failure() == EKeyringFailure::NoSuchItem;
        throw EKeyUnavailable(
            missing ? EKeyUnavailable::KeyringItemMissing : EKeyUnavailable::KeyringUnreachable,
            "the saved passwords are protected by the desktop keyring, but " + failure.Message());
    }
}

// A lock below today's costs, opened: the sites go under a new lock of those costs for the
// same password. Left as it was when that cannot be done now (another program changed the
// key meanwhile, a store error): the key read still opens the saved passwords.
KeyInForce raisedCosts(KeyInForce opened, const SecretBytes& password) {
    try {
        // The new key and lock are built beside the opened one, and returned only once
        // ChangeProfileKey has succeeded. An Exception from either step falls back to the key
        // already opened.
        KeyInForce raised = NewMasterKey(password);
        raised.oldPagesLeft = ChangeProfileKey(opened, raised).oldPagesLeft;
        return raised;
    } catch (const Exception&) {
        return opened;
    }
}

// Asks the source up to tries times, counting from 1. A source that gives nothing ends the
// attempts at once, while a wrong password only uses up one. The password that opened the lock is
// handed back as well, because raising the costs needs it.
SecretBytes masterKey(const MasterLock& lock, const MasterPasswordSource& source, int tries,
                      SecretBytes& password) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
        std::optional<SecretBytes> given = source(attempt);
        if (!given)
            throw EKeyUnavailable(
                EKeyUnavailable::NoMasterPassword,
                "the saved passwords are protected by a master password, and none was given");
        if (auto key = OpenMasterLock(lock, *given)) {
            password = std::move(*given);
            return std::move(*key);
        }
    }
    throw EKeyUnavailable(EKeyUnavailable::WrongMasterPassword,
                          tries == 1 ? std::string("the master password is wrong")
                                     : "the master password was wrong " + std::to_string(tries) + " times");
}

// Expects two records that differ: with equal kinds, the change must lie in the keyring item or
// the lock.
std::string lockChange(const ProtectionRecord& held, const ProtectionRecord& now) {
    if (held.kind != now.kind) {
        if (now.kind == Protection::None)
            return "another program took the protection off the saved passwords (they were protected by " +
                   ProtectionText(held.kind) + ")";
        return "another program put the saved passwords under " + ProtectionText(now.kind) +
               " (they were under " + ProtectionText(held.kind) + ")";
    }
    if (now.kind == Protection::Keyring)
        return "another program gave the saved passwords a new key in the desktop keyring";
    return "another program gave the saved passwords a new master password lock";
}

} // namespace

std::optional<std::string> KeyChangeSince(const KeyInForce& held) {
    const ProtectionRecord now = ReadProtection();
    if (now != held.protection) return lockChange(held.protection, now);
    // Without protection the record looks the same whatever the key is, so the stored key itself
    // is compared.
    if (now.kind == Protection::None && ReadProfileCipherKey() != held.key)
        return std::string("another program changed the profile cipher key kept in the store");
    return std::nullopt;
}

void RequireKeyInForce(const KeyInForce& held) {
    if (auto changed = KeyChangeSince(held)) throw EKeyChanged(*changed);
}

KeyInForce ProfileKeyInForce(const MasterPasswordSource& source, int tries) {
    KeyInForce inForce{{}, ReadProtection()};
    switch (inForce.protection.kind) {
    case Protection::None: {
        std::string key = ReadProfileCipherKey();
        inForce.key = SecretBytes::taken(key);
        break;
    }
    case Protection::Keyring:
        inForce.key = keyringKey(inForce.protection.keyringItem);
        break;
    case Protection::MasterPassword: {
        SecretBytes password;
        inForce.key = masterKey(inForce.protection.lock, source, tries, password);
        // Tested only after the lock has opened, as the new lock is made from the password just
        // proved right.
        if (BelowMasterCosts(inForce.protection.lock)) inForce = raisedCosts(std::move(inForce), password);
        break;
    }
    }
    return inForce;
}
