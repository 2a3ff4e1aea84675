// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SiteKey.h"

#include "platform/registry/RegIniFile.h"

// Decides once, in the constructor, whether the name addresses a subkey; the methods that touch
// the store test section_ before they pass it on. For "a\b" section_ stays empty, so ReadValue
// gives nothing, Erase returns quietly and WriteText throws, which is what name_ is kept for.
SiteKey::SiteKey(TRegIniFile& sites, const std::string& siteName) : sites_(sites), name_(siteName) {
    if (!siteName.empty() && !HasSeparator(siteName)) section_ = siteName;
}

bool SiteKey::HasSeparator(const std::string& siteName) {
    return siteName.find('\\') != std::string::npos;
}

std::optional<RegistryValue> SiteKey::ReadValue(const std::string& ident) const {
    return section_ ? sites_.ReadValue(*section_, ident) : std::nullopt;
}

bool SiteKey::HasValues() const {
    return section_ && !sites_.ReadSectionNames(*section_).empty();
}

void SiteKey::WriteText(const std::string& ident, const std::string& value) const {
    // The store's own words for a key it cannot create.
    if (!section_) throw ERegistryException("Failed to create key " + name_);
    sites_.WriteString(*section_, ident, value);
}

void SiteKey::Erase() const {
    if (section_) sites_.EraseSection(*section_);
}
