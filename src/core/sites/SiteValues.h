// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A saved site's values as a reader sees them: read from the store at every call
// (SiteKey, as the window reads them), or taken from one pass over all the sites
// (SiteSnapshot, as zefrun-cli lists them). Either way the toolkit's rules read them.
#include "platform/registry/RegistryValue.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

class SiteValues {
public:
    virtual ~SiteValues() = default;

    // The value of that name, letter case ignored; nothing when it or the site is missing.
    virtual std::optional<RegistryValue> ReadValue(const std::string& ident) const = 0;
    // True when the site is stored and holds at least one value.
    virtual bool HasValues() const = 0;

    // As TRegIniFile's ReadString and ReadInteger read a value.
    std::string ReadText(const std::string& ident, const std::string& def) const;
    int ReadInteger(const std::string& ident, int def) const;
};

// The values of one site as a pass over the sites key found them.
class SiteSnapshot : public SiteValues {
public:
    explicit SiteSnapshot(std::vector<RegistryValue> values) : values_(std::move(values)) {}

    std::optional<RegistryValue> ReadValue(const std::string& ident) const override;
    bool HasValues() const override { return !values_.empty(); }

private:
    std::vector<RegistryValue> values_;
};
