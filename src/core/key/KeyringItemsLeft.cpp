// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/KeyringItemsLeft.h"

#include "core/StoreLayout.h"
#include "core/key/KeyringKey.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QByteArray>
#include <QList>
#include <algorithm>

namespace {

using namespace StoreLayout;

std::optional<RegistryStore::KeyId> optionsKey(RegistryStore& store) {
    return store.FindKey(RegistryStore::kRoot, {kProgramKey, kOptionsKey});
}

} // namespace

std::vector<std::string> KeyringItemsLeft(RegistryStore& store) {
    std::vector<std::string> items;
    const auto options = optionsKey(store);
    if (!options) return items;
    const std::optional<RegistryValue> value = store.Value(*options, kKeyringItemsLeftValue);
    if (!value || !value->IsString()) return items;
    for (const QByteArray& item : QByteArray::fromStdString(value->Text()).split(' '))
        if (!item.isEmpty()) items.push_back(item.toStdString());
    return items;
}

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

void NoteKeyringItemLeft(const std::string& item) {
    auto store = RegistryStore::Open(RegistryFilePath());
    StoreTransaction transaction(*store);
    std::vector<std::string> items = KeyringItemsLeft(*store);
    items.push_back(item);
    WriteKeyringItemsLeft(*store, items);
    transaction.Commit();
}

std::string RemoveKeyringItemsLeft(const std::string& inForce) {
    auto store = RegistryStore::Open(RegistryFilePath());
    std::vector<std::string> noted;
    {
        StoreTransaction snapshot(*store, StoreTransaction::Read);
        noted = KeyringItemsLeft(*store);
        snapshot.Commit();
    }
    if (noted.empty()) return {};
    // The keyring is asked outside any transaction: it may take its time.
    std::vector<std::string> gone{inForce};
    std::string why;
    for (const std::string& item : noted) {
        if (item == inForce) continue;
        try {
            DeleteKeyringKey(item);
            gone.push_back(item);
        } catch (const EKeyringFailure& failure) {
            why = failure.Message();
        }
    }
    // Read again: another program may have noted one meanwhile.
    StoreTransaction transaction(*store);
    std::vector<std::string> items = KeyringItemsLeft(*store);
    std::erase_if(items, [&](const std::string& item) {
        return std::find(gone.begin(), gone.end(), item) != gone.end();
    });
    WriteKeyringItemsLeft(*store, items);
    transaction.Commit();
    return why;
}
