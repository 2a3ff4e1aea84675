// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/NewProfileKey.h"

#include "core/key/KeyringKey.h"

KeyInForce NewKeyringKey() {
    KeyInForce key{NewRandomKey(), {Protection::Keyring, NewKeyringItemId(), {}}};
    WriteKeyringKey(key.protection.keyringItem, key.key);
    return key;
}

KeyInForce NewMasterKey(const std::string& password) {
    auto [lock, key] = NewMasterLock(password);
    return {key, {Protection::MasterPassword, {}, lock}};
}

KeyInForce UnprotectedKey(const std::string& key) {
    return {key, {}};
}
