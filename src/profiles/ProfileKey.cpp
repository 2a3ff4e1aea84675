// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileKey.h"

#include "persistence/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

std::string ReadProfileCipherKey() {
    // Opened from the hive's root without creating: reading the setting leaves the store as it was.
    TRegIniFile reg("");
    if (!reg.OpenKey(StoreLayout::kProgramKey, false)) return kDefaultProfileKey;
    const std::string key = reg.ReadString(StoreLayout::kOptionsKey, StoreLayout::kCipherKeyValue, "");
    return key.empty() ? kDefaultProfileKey : key;
}
