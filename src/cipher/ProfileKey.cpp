// SPDX-License-Identifier: GPL-3.0-or-later
#include "cipher/ProfileKey.h"

#include "platform/registry/RegIniFile.h"

std::string ReadProfileCipherKey() {
    // Opened from the hive's root without creating: reading the setting leaves the store as it was.
    TRegIniFile reg("");
    if (!reg.OpenKey(kProfileKeyPath, false)) return kDefaultProfileKey;
    const std::string key = reg.ReadString(kProfileKeySection, kProfileKeyIdent, "");
    return key.empty() ? kDefaultProfileKey : key;
}
