// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SavedSite.h"

#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "core/StoreLayout.h"
#include "core/sites/SiteValues.h"

// Turns a site's stored values into a SavedSite: reading.port picks which of the two port members
// is filled, and the password is deciphered with a check first, then without one if that fails.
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
    std::optional<SecretBytes> checked = DecipherChecked(*reading.cipher, stored);
    // No value deciphers to the empty password, as it always has.
    site.passwordDeciphers = stored.empty() || checked.has_value();
    // Both ways give site.password a value, so a caller can tell a failed check only by
    // passwordDeciphers.
    site.password = checked ? std::move(*checked) : reading.cipher->DecipherString(stored);
}
