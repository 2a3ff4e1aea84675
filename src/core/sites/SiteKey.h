// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One saved site's subkey, directly below the accessor's current key (the sites key).
// Every handler reaches a site only through this class, so a site name can never address
// a key anywhere else: a name holding the store's path separator, or an empty name, names
// no subkey. Such a name reads as the empty profile and erases nothing; writing through it
// is refused.
#include "core/sites/SiteValues.h"

#include <optional>
#include <string>

class TRegIniFile;

class SiteKey : public SiteValues {
public:
    SiteKey(TRegIniFile& sites, const std::string& siteName);

    // True when the name names one subkey of the sites key.
    bool Named() const { return section_.has_value(); }
    static bool HasSeparator(const std::string& siteName);

    // Each read goes to the store: nothing is cached.
    std::optional<RegistryValue> ReadValue(const std::string& ident) const override;
    bool HasValues() const override;
    // Raises ERegistryException for a name that names no subkey.
    void WriteText(const std::string& ident, const std::string& value) const;
    void Erase() const;

private:
    TRegIniFile& sites_;
    std::string name_;
    std::optional<std::string> section_;
};
