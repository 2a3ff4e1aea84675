// SPDX-License-Identifier: GPL-3.0-or-later
// rekey OLD NEW: every saved site's password from the old profile cipher key to the new
// one, and the new key stored as the setting, in one transaction.
#include "Commands.h"
#include "ConsoleText.h"
#include "StoreAccess.h"
#include "ToolError.h"
#include "cipher/PasswordCheck.h"
#include "persistence/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "profiles/ProfileKey.h"

#include <cstdio>

namespace {

const std::vector<std::string> kSitesPath = {StoreLayout::kProgramKey, StoreLayout::kSitesKey};

TDiamond keyed(const std::string& key) {
    TDiamond cipher;
    cipher.SetKey(key);
    return cipher;
}

void report(const std::string& site, const std::string& why) {
    std::fprintf(stderr, "zefrun-reg: site %s: %s; left unchanged\n", ToConsole(site).c_str(), why.c_str());
}

enum class Outcome { Rekeyed, NoPassword, Left };

Outcome rekeySite(RegistryStore& store, const RegistryStore::SubKey& site, const TDiamond& from,
                  const TDiamond& to) {
    const std::optional<RegistryValue> password = store.Value(site.id, StoreLayout::kPassWord);
    if (!password) return Outcome::NoPassword;
    if (!password->IsString()) {
        report(site.name, "its password is not a string value");
        return Outcome::Left;
    }
    const std::string stored = password->Text();
    if (stored.empty()) return Outcome::NoPassword;
    const std::optional<std::string> plain = DecipherChecked(from, stored);
    if (!plain) {
        report(site.name, "its password does not decipher under the old key");
        return Outcome::Left;
    }
    store.SetValue(site.id, password->name, password->type, to.EncipherString(*plain) + '\0');
    return Outcome::Rekeyed;
}

} // namespace

int RunRekey(const Arguments& args) {
    const std::string oldKey = FromConsole(args.positional[0]);
    const std::string newKey = FromConsole(args.positional[1]);
    // An empty setting reads as the default key, so passwords under "" would be stranded.
    if (newKey.empty()) throw ToolError(kExitBadInput, "the new key must not be empty");
    auto store = OpenStore();
    StoreTransaction transaction(*store);
    // A wrong OLD would leave every password behind under the key the program stops using.
    if (ReadProfileCipherKey() != oldKey)
        throw ToolError(kExitBadInput, "the old key is not the profile cipher key the sites are saved under; "
                                       "nothing was changed");
    const TDiamond from = keyed(oldKey);
    const TDiamond to = keyed(newKey);
    int rekeyed = 0;
    int left = 0;
    if (auto sites = store->FindKey(RegistryStore::kRoot, kSitesPath)) {
        for (const auto& site : store->SubKeys(*sites)) {
            const Outcome outcome = rekeySite(*store, site, from, to);
            rekeyed += outcome == Outcome::Rekeyed;
            left += outcome == Outcome::Left;
        }
    }
    const RegistryStore::KeyId options =
        store->CreateKey(RegistryStore::kRoot, {StoreLayout::kProgramKey, StoreLayout::kOptionsKey});
    store->SetValue(options, StoreLayout::kCipherKeyValue, REG_SZ, newKey + '\0');
    transaction.Commit();
    std::printf("%d site(s) rekeyed, %d left unchanged\n", rekeyed, left);
    return left == 0 ? kExitOk : kExitSomeLeft;
}
