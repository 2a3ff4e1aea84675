// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyringItemsLeft.h"

#include "core/StoreLayout.h"
#include "core/key/RandomBytes.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QByteArray>
#include <QFileInfo>
#include <QList>
#include <algorithm>

namespace {

using namespace StoreLayout;

// Finds the key without creating it, so reading leaves the store unchanged; the functions that
// write use CreateKey instead.
std::optional<RegistryStore::KeyId> optionsKey(RegistryStore& store) {
    return store.FindKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
}

// The store's id, in the caller's transaction; empty while it has none.
std::string storeId(RegistryStore& store) {
    const auto options = optionsKey(store);
    if (!options) return {};
    const std::optional<RegistryValue> value = store.Value(*options, kStoreIdValue);
    // A value that is not a string counts as no id, and NoteKeyringItemLeft then writes a new one
    // over it.
    return value && value->isString() ? value->text() : std::string();
}

// Made absolute so that an item's label does not depend on the folder the program was started
// from. The same path must serve for labelling and for searching, as the keyring matches both path
// and id.
std::string storePath() {
    return QFileInfo(QString::fromStdString(RegistryFilePath())).absoluteFilePath().toStdString();
}

// The keyring's items of the store, but inForce; none for a store without an id.
std::vector<std::string> labelledItems(RegistryStore& store, const std::string& inForce) {
    // Declared outside the block so that the read transaction ends before the keyring is asked,
    // which can wait long.
    std::string id;
    {
        StoreTransaction snapshot(store, StoreTransaction::Read);
        id = storeId(store);
        snapshot.Commit();
    }
    // NoteKeyringItemLeft makes the id before a first item is written, so without one there is
    // nothing to search for, and the keyring is not needed at all.
    if (id.empty()) return {};
    std::vector<std::string> items = KeyringItemsOf({storePath(), id});
    std::erase(items, inForce);
    return items;
}

} // namespace

// The note is one string of ids separated by blanks: "a1 b2" gives a1 and b2. Empty pieces are
// dropped. An absent key, an absent value or one that is not a string gives an empty list.
std::vector<std::string> KeyringItemsLeft(RegistryStore& store) {
    std::vector<std::string> items;
    const auto options = optionsKey(store);
    if (!options) return items;
    const std::optional<RegistryValue> value = store.Value(*options, kKeyringItemsLeftValue);
    if (!value || !value->isString()) return items;
    for (const QByteArray& item : QByteArray::fromStdString(value->text()).split(' '))
        if (!item.isEmpty()) items.push_back(item.toStdString());
    return items;
}

// Replaces the whole note, so a caller adding or removing an item must read the list in the same
// transaction. An empty list deletes the value. An id must hold no blank, or it would read back as
// two.
void WriteKeyringItemsLeft(RegistryStore& store, const std::vector<std::string>& items) {
    const RegistryStore::KeyId options = store.CreateKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
    if (items.empty()) {
        store.DeleteValue(options, kKeyringItemsLeftValue);
        return;
    }
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : " ") + item;
    store.SetValue(options, kKeyringItemsLeftValue, REG_SZ, text + '\0');
}

// The note is committed before this returns, and NewKeyringKey writes to the keyring only
// afterwards.
KeyringStore NoteKeyringItemLeft(const std::string& item) {
    auto store = RegistryStore::Open(RegistryFilePath());
    StoreTransaction transaction(*store);
    std::vector<std::string> items = KeyringItemsLeft(*store);
    items.push_back(item);
    WriteKeyringItemsLeft(*store, items);
    std::string id = storeId(*store);
    if (id.empty()) {
        // 16 random bytes become 32 hexadecimal digits. An id already there is kept, since the
        // items written earlier carry it.
        id = QByteArray::fromStdString(SystemRandomBytes(16)).toHex().toStdString();
        const RegistryStore::KeyId options =
            store->CreateKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
        store->SetValue(options, kStoreIdValue, REG_SZ, id + '\0');
    }
    transaction.Commit();
    return {storePath(), id};
}

// One item's failure does not stop the others; with several, the message of the last is returned.
std::string RemoveKeyringItemsLeft(const std::string& inForce) {
    auto store = RegistryStore::Open(RegistryFilePath());
    std::string why;
    // Searched before the note is read: an item another program writes now is noted first.
    std::vector<std::string> labelled;
    // A failed search is only remembered: the noted items are still tried, as they need no search.
    try {
        labelled = labelledItems(*store, inForce);
    } catch (const EKeyringFailure& failure) {
        why = failure.Message();
    }
    std::vector<std::string> noted;
    {
        StoreTransaction snapshot(*store, StoreTransaction::Read);
        noted = KeyringItemsLeft(*store);
        snapshot.Commit();
    }
    for (const std::string& item : labelled)
        if (std::find(noted.begin(), noted.end(), item) == noted.end()) noted.push_back(item);
    if (noted.empty()) return why;
    // The keyring is asked outside any transaction: it may take its time.
    std::vector<std::string> gone{inForce};
    for (const std::string& item : noted) {
        // Not deleted, yet already in gone, so the key in use stays in the keyring while its id
        // leaves the note.
        if (item == inForce) continue;
        try {
            // An item the keyring no longer has raises nothing here, so it leaves the note as
            // well.
            DeleteKeyringKey(item);
            gone.push_back(item);
        } catch (const EKeyringFailure& failure) {
            why = failure.Message();
        }
    }
    // Read again: another program may have noted one meanwhile.
    StoreTransaction transaction(*store);
    std::vector<std::string> items = KeyringItemsLeft(*store);
    // Only what is settled is taken off. With a, b and c noted, b in force and c failing, gone
    // holds b and a; if d was noted meanwhile, c and d remain for the next key change.
    std::erase_if(items, [&](const std::string& item) {
        return std::find(gone.begin(), gone.end(), item) != gone.end();
    });
    WriteKeyringItemsLeft(*store, items);
    transaction.Commit();
    return why;
}
