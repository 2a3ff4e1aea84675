// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeyPathText.h"

#include "ToolError.h"
#include "platform/registry/RegistryNames.h"

namespace {

// Translates between typed key paths and lists of names below the one hive the store keeps, the
// hive's name being dropped on reading and put back on writing.
constexpr const char* kHive = "HKEY_CURRENT_USER";
constexpr const char* kOwnHive[] = {"HKEY_CURRENT_USER", "HKCU"};
constexpr const char* kOtherHives[] = {
    "HKEY_LOCAL_MACHINE",  "HKLM", "HKEY_CLASSES_ROOT",     "HKCR",         "HKEY_USERS", "HKU",
    "HKEY_CURRENT_CONFIG", "HKCC", "HKEY_PERFORMANCE_DATA", "HKEY_DYN_DATA"};

bool isOneOf(const std::string& name, const auto& names) {
    for (const char* candidate : names)
        if (SameName(name, candidate)) return true;
    return false;
}

} // namespace

std::vector<std::string> ParseKeyPath(const std::string& path, bool hiveRequired) {
    std::vector<std::string> names = SplitKeyPath(path);
    // Only the name before the first backslash is tested as a hive: "HKCU\A\B" gives {"A", "B"}.
    // Without a backslash, find returns npos and the whole path is tested.
    const std::string first = path.substr(0, path.find('\\'));
    if (isOneOf(first, kOwnHive)) {
        names.erase(names.begin());
        return names;
    }
    if (isOneOf(first, kOtherHives))
        throw ToolError(kExitBadInput,
                        "'" + path + "': only keys of HKEY_CURRENT_USER are kept in the store");
    if (hiveRequired) throw ToolError(kExitBadInput, "'" + path + "': a key path must begin with " + kHive);
    return names;
}

std::string FullKeyPath(const std::vector<std::string>& names) {
    // No names means the hive itself, shown without a trailing backslash.
    return names.empty() ? kHive : std::string(kHive) + "\\" + JoinKeyPath(names);
}
