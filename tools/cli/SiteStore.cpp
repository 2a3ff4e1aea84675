// SPDX-License-Identifier: GPL-3.0-or-later
#include "SiteStore.h"

#include "CliError.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "profiles/SitesAccessor.h"

#include <QFileInfo>
#include <vector>

namespace {

// The store's own error, for the one line a failure prints.
[[noreturn]] void storeUnreadable(const std::string& message) {
    throw CliError(kExitUsage, "cannot read the store: " + message);
}

} // namespace

std::unique_ptr<TRegIniFile> OpenSites() {
    if (!QFileInfo::exists(QString::fromLocal8Bit(RegistryFilePath()))) return nullptr;
    try {
        return OpenSitesAccessor(false);
    } catch (const ERegistryException& error) {
        storeUnreadable(error.Message());
    }
}

std::optional<std::string> StoredSiteName(TRegIniFile& sites, const std::string& name) {
    std::vector<std::string> names;
    sites.ReadSections(names);
    for (const auto& stored : names)
        if (SameName(stored, name)) return stored;
    return std::nullopt;
}
