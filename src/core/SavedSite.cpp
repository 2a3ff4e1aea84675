// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/SavedSite.h"

#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "core/SiteValues.h"
#include "core/StoreLayout.h"
#include "platform/system/SecretMemory.h"

void ReadSavedSite(const SiteValues& values, const SiteReading& reading, SavedSite& site) {
    using namespace StoreLayout;
    site.host = values.ReadText(kHostName, "");
    if (reading.port == SiteReading::PortNumber)
        site.port = values.ReadInteger(kPort, kDefaultSitePort);
    else
        site.portText = values.ReadText(kPort, std::to_string(kDefaultSitePort));
    site.login = values.ReadText(kLogIn, "");
    if (!reading.cipher) return;
    const std::string stored = values.ReadText(kPassWord, "");
    site.password = reading.cipher->DecipherString(stored);
    // No value deciphers to the empty password, as it always has.
    std::optional<std::string> checked = DecipherChecked(*reading.cipher, stored);
    site.passwordDeciphers = stored.empty() || checked.has_value();
    // The check's copy of the password is not the one that is used.
    if (checked) WipeSecret(*checked);
}
