// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SiteSave.h"

#include "cipher/Diamond.h"
#include "core/StoreLayout.h"
#include "core/sites/SiteKey.h"
#include "core/sites/SiteSecurity.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/Win1252.h"

// Checks, writes and erases a saved site, reaching the store only through SiteKey. SaveRefusal
// works on the entry alone, so it can run before any store is opened; SaveSite repeats none of its
// checks. Text is converted to the store's bytes on the way in, and the password is enciphered
// just before it is written.
std::optional<QString> SaveRefusal(const SiteEntry& entry) {
    const QString password = entry.password.value_or(QString());
    // value_or makes a missing password look like an empty one; this flag keeps the emptiness
    // check from refusing an entry that leaves the stored password alone.
    const bool keepsPassword = !entry.password.has_value();
    const struct {
        bool refused;
        const char* message;
    } checks[] = {
        {entry.name.isEmpty(), "Duh! Enter a SiteName first..."},
        {SiteKey::HasSeparator(toBytes(entry.name)), "Duh! A SiteName cannot contain a backslash..."},
        {entry.host.isEmpty(), "Duh! Enter a HostName or IP Address first..."},
        {entry.login.isEmpty(), "Duh! Enter a Login Name first..."},
        {entry.port.isEmpty(), "Duh! Enter the Port first..."},
        {!keepsPassword && password.isEmpty(), "Duh! Enter the password first..."},
        // Stored, such a character would come back as another one: a password would
        // silently stop being the one typed.
        {!isWin1252(entry.name), "Duh! The SiteName holds a character that cannot be saved..."},
        {!isWin1252(entry.host), "Duh! The HostName holds a character that cannot be saved..."},
        {!isWin1252(entry.login), "Duh! The Login Name holds a character that cannot be saved..."},
        {!isWin1252(password), "Duh! The password holds a character that cannot be saved..."},
    };
    // The table's order decides which message appears: with both name and host empty, only the
    // SiteName message is returned.
    for (const auto& check : checks)
        if (check.refused) return QString(check.message);
    return std::nullopt;
}

void SaveSite(TRegIniFile& sites, const TDiamond& cipher, const SiteEntry& entry) {
    using namespace StoreLayout;
    const SiteKey site(sites, toBytes(entry.name));
    site.WriteText(kHostName, toBytes(entry.host));
    site.WriteText(kPort, toBytes(entry.port));
    site.WriteText(kLogIn, toBytes(entry.login));
    // Without a new password "PassWord" is not written at all, so the enciphered text already
    // stored stays as it is.
    if (entry.password) {
        std::string bytes = toBytes(*entry.password);
        const SecretBytes password = SecretBytes::taken(bytes);
        site.WriteText(kPassWord, cipher.EncipherString(password.view()));
    }
    WriteSecurity(site, entry.security);
}

void DeleteSite(TRegIniFile& sites, const std::string& name) {
    // name is taken as the store's bytes already, unlike entry.name, which SaveSite converts with
    // toBytes.
    SiteKey(sites, name).Erase();
}
