// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the store's profile cipher key is protected, as the options key records it
// (StoreLayout.h): not at all (the key is the CipherKey setting), by the desktop keyring,
// or by a master password. The record never holds the key.
#include "core/key/MasterPassword.h"

#include "platform/registry/RegistryValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class RegistryStore;

enum class Protection { None, Keyring, MasterPassword };

struct ProtectionRecord {
    Protection kind = Protection::None;
    std::string keyringItem; // Keyring: the item's id
    MasterLock lock;         // MasterPassword
    bool operator==(const ProtectionRecord&) const = default;
};

// The record of the store; reading creates nothing. Raises Exception for a record the
// program cannot use (an unknown kind, a damaged lock, a missing item id): a protected
// store must never be taken for an unprotected one.
ProtectionRecord ReadProtection();
// Replaces the store's record with record, in the caller's transaction; for
// Protection::None cipherKey is written as the CipherKey setting, else it is not written.
void WriteProtection(RegistryStore& store, const ProtectionRecord& record, std::string_view cipherKey);
// The values of the options key that only protect, unprotect and rekey may change (the
// record's and CipherKey, StoreLayout.h), as the store holds them now, in the caller's
// transaction; nothing for a store that no kind or lock value marks as protected.
std::optional<std::vector<std::optional<RegistryValue>>> ProtectedStoreValues(RegistryStore& store);
// "the desktop keyring", "a master password", "no protection".
std::string ProtectionText(Protection kind);
