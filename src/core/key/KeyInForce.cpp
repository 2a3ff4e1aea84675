// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyInForce.h"

#include "core/key/KeyringKey.h"
#include "core/key/ProfileKey.h"

namespace {

std::string keyringKey(const std::string& item) {
    try {
        return ReadKeyringKey(item);
    } catch (const EKeyringFailure& failure) {
        const bool missing = failure.Failure() == EKeyringFailure::NoSuchItem;
        throw EKeyUnavailable(
            missing ? EKeyUnavailable::KeyringItemMissing : EKeyUnavailable::KeyringUnreachable,
            "the saved passwords are protected by the desktop keyring, but " + failure.Message());
    }
}

std::string masterKey(const MasterLock& lock, const MasterPasswordSource& source, int tries) {
    for (int attempt = 1; attempt <= tries; ++attempt) {
        const std::optional<std::string> password = source(attempt);
        if (!password)
            throw EKeyUnavailable(
                EKeyUnavailable::NoMasterPassword,
                "the saved passwords are protected by a master password, and none was given");
        if (auto key = OpenMasterLock(lock, *password)) return *key;
    }
    throw EKeyUnavailable(EKeyUnavailable::WrongMasterPassword,
                          tries == 1 ? std::string("the master password is wrong")
                                     : "the master password was wrong " + std::to_string(tries) + " times");
}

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
    case Protection::None:
        inForce.key = ReadProfileCipherKey();
        break;
    case Protection::Keyring:
        inForce.key = keyringKey(inForce.protection.keyringItem);
        break;
    case Protection::MasterPassword:
        inForce.key = masterKey(inForce.protection.lock, source, tries);
        break;
    }
    return inForce;
}
