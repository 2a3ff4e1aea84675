// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SiteSecurity.h"

#include "core/StoreLayout.h"
#include "core/sites/SiteKey.h"
#include "platform/registry/RegIniFile.h"

#include <algorithm>
#include <cctype>

namespace {

using StoreLayout::kSecurity;

// The one table behind the list, both lookups and the stored text. Its order is the order
// SecurityNames returns, and a name changed here would make ReadSecurity throw for sites saved
// under the old one.
const struct {
    TFtpSecurity security;
    const char* name;
} kNames[] = {
    {TFtpSecurity::None, "None"},
    {TFtpSecurity::Explicit, "Explicit"},
    {TFtpSecurity::Implicit, "Implicit"},
};

// Names of the store and of the drop-down compare as the store compares value names.
bool sameName(std::string_view a, std::string_view b) {
    // Passing both ends makes the lengths count too, so "Exp" does not match "Explicit". The
    // unsigned char parameters matter because tolower is undefined for negative values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

} // namespace

QStringList SecurityNames() {
    QStringList names;
    for (const auto& n : kNames)
        names << n.name;
    return names;
}

const char* SecurityName(TFtpSecurity security) {
    for (const auto& n : kNames)
        if (n.security == security) return n.name;
    return "";
}

std::optional<TFtpSecurity> SecurityNamed(std::string_view name) {
    for (const auto& n : kNames)
        if (sameName(name, n.name)) return n.security;
    return std::nullopt;
}

TFtpSecurity ReadSecurity(TRegIniFile& sites, const std::string& siteName) {
    return ReadSecurity(SiteKey(sites, siteName));
}

TFtpSecurity ReadSecurity(const SiteValues& site) {
    // Has to come before the lookup: ReadValue gives nothing both for a site not stored and for
    // one stored without "Security", yet the first means Explicit and the second None.
    if (!site.HasValues()) return TFtpSecurity::Explicit;
    const std::optional<RegistryValue> value = site.ReadValue(kSecurity);
    if (!value) return TFtpSecurity::None;
    const std::string stored = StringOfValue(value, kSecurity, "");
    // A stored "implicit" is accepted as Implicit, while "tls" throws instead of falling back to
    // None.
    if (const auto security = SecurityNamed(stored)) return *security;
    throw Exception("Invalid value '" + stored + "' for '" + kSecurity + "': use None, Explicit or Implicit");
}

void WriteSecurity(const SiteKey& site, TFtpSecurity security) {
    site.WriteText(kSecurity, SecurityName(security));
}
