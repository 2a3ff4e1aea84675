// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SiteValues.h"

#include "platform/registry/RegIniFile.h"

// Builds the typed reads on the virtual ReadValue, so live and snapshot sites share the same
// conversions and defaults.
std::string SiteValues::ReadText(const std::string& ident, const std::string& def) const {
    return StringOfValue(ReadValue(ident), ident, def);
}

int SiteValues::ReadInteger(const std::string& ident, int def) const {
    return IntegerOfValue(ReadValue(ident), ident, def);
}

std::optional<RegistryValue> SiteSnapshot::ReadValue(const std::string& ident) const {
    return FindValue(values_, ident);
}
