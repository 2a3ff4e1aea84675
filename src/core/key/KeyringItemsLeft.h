// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyring items a store made that no record of it uses: noted before an item is
// written and when a key change replaces one, and removed from the keyring at the next
// key change, so a kill at any moment leaves no item behind for good.
#include <string>
#include <vector>

class RegistryStore;

// Notes item, in a transaction of its own, before it is written to the keyring.
void NoteKeyringItemLeft(const std::string& item);
// The items noted, in the caller's transaction.
std::vector<std::string> KeyringItemsLeft(RegistryStore& store);
void WriteKeyringItemsLeft(RegistryStore& store, const std::vector<std::string>& items);
// Removes every item noted but inForce from the keyring and from the note; inForce is
// taken off the note too. Why an item stays (the keyring's message), empty when none does.
std::string RemoveKeyringItemsLeft(const std::string& inForce);
