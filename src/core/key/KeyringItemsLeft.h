// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyring items a store made that no record of it uses: noted before an item is
// written and when a key change replaces one, and removed from the keyring at the next
// key change, so a kill at any moment leaves no item behind for good. The keyring's items
// that carry the store's path and id and that it does not use go then as well.
#include "core/key/KeyringKey.h"

#include <string>
#include <vector>

class RegistryStore;

// Notes item, in a transaction of its own, before it is written to the keyring: the store
// it is to be labelled with (its id made now, at the store's first keyring item).
KeyringStore NoteKeyringItemLeft(const std::string& item);
// The items noted, in the caller's transaction.
std::vector<std::string> KeyringItemsLeft(RegistryStore& store);
void WriteKeyringItemsLeft(RegistryStore& store, const std::vector<std::string>& items);
// Removes every item noted but inForce from the keyring and from the note, and every other
// item the keyring holds for the store; inForce is taken off the note too. Why an item stays (the keyring's
// message), empty when none does.
std::string RemoveKeyringItemsLeft(const std::string& inForce);
