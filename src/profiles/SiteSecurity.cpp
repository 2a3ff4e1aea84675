// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/SiteSecurity.h"

#include "persistence/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "profiles/SiteKey.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

using StoreLayout::kSecurity;

// Translates between TFtpSecurity and the names stored for it, with kNames as the one table behind
// the list and both lookups. Reading a site looks at which values it has before reading the text,
// because a default from ReadText could not tell a new site (Explicit) from a stored one without
// the value (None).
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
    // Both ends are given, so a mere prefix such as "Non" does not match "None". The unsigned char
    // parameters keep std::tolower defined for bytes above 127.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The names of the site's values; none when no site of that name is stored.
std::vector<std::string> storedValues(TRegIniFile& sites, const std::string& siteName) {
    if (!SiteKey(sites, siteName).Named()) return {};
    return sites.ReadSectionNames(siteName);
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
    const std::vector<std::string> values = storedValues(sites, siteName);
    // A stored site whose section holds no values gives an empty list too, and so also reads as
    // Explicit.
    if (values.empty()) return TFtpSecurity::Explicit;
    if (std::none_of(values.begin(), values.end(),
                     [](const std::string& v) { return sameName(v, kSecurity); }))
        return TFtpSecurity::None;
    const std::string stored = SiteKey(sites, siteName).ReadText(kSecurity, "");
    // "implicit" is accepted as Implicit; "TLS" matches no entry and throws, rather than falling
    // back to a weaker mode.
    if (const auto security = SecurityNamed(stored)) return *security;
    throw Exception("Invalid value '" + stored + "' for '" + kSecurity + "': use None, Explicit or Implicit");
}

void WriteSecurity(const SiteKey& site, TFtpSecurity security) {
    site.WriteText(kSecurity, SecurityName(security));
}
