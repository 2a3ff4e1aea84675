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

} // namespace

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
