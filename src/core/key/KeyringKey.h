// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile cipher key kept in the desktop keyring (the session's Secret Service:
// GNOME Keyring, KeePassXC, KWallet), one item a store, named so the operator knows it.
// Each call waits, processing events, until the keyring answers.
#include "platform/system/Exception.h"
#include "platform/system/SecretBytes.h"

#include <string>
#include <vector>

inline constexpr char kKeyringItemName[] = "Zefrun saved-site key";

// The keyring answered no, or could not be reached at all (no session bus, no Secret
// Service, a refused unlock). The message says which.
class EKeyringFailure : public Exception {
public:
    enum Kind { Unreachable, NoSuchItem };
    EKeyringFailure(Kind kind, const std::string& message) : Exception(message), kind_(kind) {}
    Kind Failure() const { return kind_; }

private:
    Kind kind_;
};

// The key of item; raises EKeyringFailure.
SecretBytes ReadKeyringKey(const std::string& item);
// The store an item belongs to, as the item's label and attributes name it: the store
// file's path and the store's own random id (a copy or a store moved keeps the id).
struct KeyringStore {
    std::string path;
    std::string id;
};

// Stores key as item of store, replacing one of that id; raises EKeyringFailure.
void WriteKeyringKey(const std::string& item, const SecretBytes& key, const KeyringStore& store);
// The ids of the items the keyring holds for store (both its path and its id); none where
// the keyring speaks no Secret Service. Raises EKeyringFailure.
std::vector<std::string> KeyringItemsOf(const KeyringStore& store);
// Removes item; one that is gone already is no failure. Raises EKeyringFailure.
void DeleteKeyringKey(const std::string& item);
