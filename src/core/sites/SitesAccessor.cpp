// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SitesAccessor.h"

#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <string>

std::unique_ptr<TRegIniFile> OpenSitesAccessor(bool canCreate) {
    using namespace StoreLayout;
    // Opened from the hive's root, so a reader creates not even the program key.
    auto sites = std::make_unique<TRegIniFile>(canCreate ? kProgramKey : "");
    const std::string path = canCreate ? std::string(kSitesKey) : std::string(kProgramKey) + "\\" + kSitesKey;
    if (!sites->OpenKey(path, canCreate)) return nullptr;
    return sites;
}
