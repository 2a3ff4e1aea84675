// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/NewProfileKey.h"

#include "core/key/KeyringItemsLeft.h"
#include "core/key/KeyringKey.h"
#include "core/key/RandomBytes.h"

#include <QByteArray>

namespace {

std::string randomHex(size_t bytes) {
    return QByteArray::fromStdString(SystemRandomBytes(bytes)).toHex().toStdString();
}

// A new random key for the cipher: 256 bits from the system's random source, as
// hexadecimal text.
std::string NewRandomKey() {
    return randomHex(32);
}

std::string NewKeyringItemId() {
    return randomHex(16);
}

} // namespace

KeyInForce NewKeyringKey() {
    KeyInForce key{NewRandomKey(), {Protection::Keyring, NewKeyringItemId(), {}}};
    // Noted first: killed once the item is written, the store still knows to remove it.
    NoteKeyringItemLeft(key.protection.keyringItem);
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
