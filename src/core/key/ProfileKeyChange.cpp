// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/ProfileKeyChange.h"

#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "core/StoreLayout.h"
#include "core/key/KeyringItemsLeft.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/TickCount.h"

namespace {

using namespace StoreLayout;

struct SiteResult {
    bool rekeyed = false;
    std::string left; // why it stays as it is; empty for a site without a password
};

SiteResult rekeySite(RegistryStore& store, RegistryStore::KeyId site, const TDiamond& from,
                     const TDiamond& to, uint32_t tick) {
    const std::optional<RegistryValue> password = store.Value(site, kPassWord);
    if (!password) return {};
    if (!password->isString()) return {false, "its password is not a string value"};
    const std::string stored = password->text();
    if (stored.empty()) return {};
    const std::optional<SecretBytes> plain = DecipherChecked(from, stored);
    if (!plain) return {false, "its password does not decipher under the old key"};
    // A string value's bytes end with its terminating zero.
    store.SetValue(site, password->name, password->type, to.EncipherString(plain->view(), tick) + '\0');
    return {true, {}};
}

std::string itemOf(const KeyInForce& key) {
    return key.protection.kind == Protection::Keyring ? key.protection.keyringItem : std::string();
}

KeyChangeOutcome changeKey(const KeyInForce& from, const KeyInForce& to,
                           const std::function<void(size_t sites)>& ready) {
    auto store = RegistryStore::Open(RegistryFilePath());
    StoreTransaction transaction(*store);
    if (auto changed = KeyChangeSince(from)) throw EKeyChanged(*changed + "; nothing was changed");
    std::vector<RegistryStore::SubKey> sites;
    if (auto key = store->FindKey(RegistryStore::kRoot, {kProgramKey, kSitesKey}))
        sites = store->SubKeys(*key);
    if (ready) ready(sites.size());
    const TDiamond oldCipher(from.key.view());
    const TDiamond newCipher(to.key.view());
    KeyChangeOutcome outcome;
    // Each site its own tick word: sites that share a password must not share a text.
    uint32_t tick = GetTickCount();
    for (const auto& site : sites) {
        const SiteResult result = rekeySite(*store, site.id, oldCipher, newCipher, tick++);
        outcome.rekeyed += result.rekeyed;
        if (!result.left.empty()) outcome.left.push_back({site.name, result.left});
    }
    WriteProtection(*store, to.protection, to.key.view());
    // The old item, no longer used, is noted for removal with the change itself; the new
    // one is used now.
    std::vector<std::string> left = KeyringItemsLeft(*store);
    if (!itemOf(from).empty()) left.push_back(itemOf(from));
    std::erase(left, itemOf(to));
    WriteKeyringItemsLeft(*store, left);
    transaction.Commit();
    outcome.oldPagesLeft = !store->CheckpointLog();
    return outcome;
}

} // namespace

KeyChangeOutcome ChangeProfileKey(const KeyInForce& from, const KeyInForce& to,
                                  const std::function<void(size_t sites)>& ready) {
    KeyChangeOutcome outcome;
    try {
        outcome = changeKey(from, to, ready);
    } catch (...) {
        // The new item, noted when it was made, goes again; the old one stays in force.
        try {
            RemoveKeyringItemsLeft(itemOf(from));
        } catch (const Exception&) {
            // The next key change removes it.
        }
        throw;
    }
    outcome.staleItem = RemoveKeyringItemsLeft(itemOf(to));
    return outcome;
}

bool WipeOldKeyPages() {
    return RegistryStore::Open(RegistryFilePath())->CheckpointLog();
}
