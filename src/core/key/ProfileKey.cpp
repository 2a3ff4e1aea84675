// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/key/ProfileKey.h"

#include "core/StoreLayout.h"
#include "core/key/KeyProtection.h"
#include "platform/registry/RegIniFile.h"

std::string ReadProfileCipherKey() {
    const Protection protection = ReadProtection().kind;
    if (protection != Protection::None)
        throw Exception("the saved passwords are protected by " + ProtectionText(protection) +
                        ": their key is not in the store");
    // Opened from the hive's root without creating: reading the setting leaves the store as it was.
    TRegIniFile reg("");
    if (!reg.OpenKey(StoreLayout::kProgramKey, false)) return kDefaultProfileKey;
    const std::string key = reg.ReadString(StoreLayout::kOptionsKey, StoreLayout::kCipherKeyValue, "");
    return key.empty() ? kDefaultProfileKey : key;
}
