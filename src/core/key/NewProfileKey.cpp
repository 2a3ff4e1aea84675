// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/NewProfileKey.h"

#include "core/key/KeyringItemsLeft.h"
#include "core/key/KeyringKey.h"
#include "core/key/RandomBytes.h"

namespace {

// Hexadecimal text of random bytes: a new key for the cipher takes 256 bits.
SecretBytes randomHex(size_t bytes) {
    std::string raw = SystemRandomBytes(bytes);
    return SecretBytes::taken(raw).toHex();
}

std::string newKeyringItemId() {
    return std::string(randomHex(16).view());
}

} // namespace

KeyInForce NewKeyringKey() {
    KeyInForce key{randomHex(32), {Protection::Keyring, newKeyringItemId(), {}}};
    // Noted first: killed once the item is written, the store still knows to remove it.
    const KeyringStore store = NoteKeyringItemLeft(key.protection.keyringItem);
    WriteKeyringKey(key.protection.keyringItem, key.key, store);
    return key;
}

KeyInForce NewMasterKey(const SecretBytes& password) {
    auto [lock, key] = NewMasterLock(password);
    return {std::move(key), {Protection::MasterPassword, {}, lock}};
}

KeyInForce UnprotectedKey(std::string_view key) {
    return {SecretBytes(key), {}};
}
