// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreAccess.h"

#include "ConsoleText.h"
#include "KeyPathText.h"
#include "ToolError.h"
#include "platform/registry/RegIniFile.h"

std::shared_ptr<RegistryStore> OpenStore() {
    try {
        return RegistryStore::Open(RegistryFilePath());
    } catch (const ERegistryException& error) {
        throw ToolError(kExitBadInput, error.Message());
    }
}

RegistryStore::KeyId RequireKey(RegistryStore& store, const std::vector<std::string>& names) {
    auto key = store.FindKey(RegistryStore::kRoot, names);
    if (!key) throw ToolError(kExitNotFound, "no key " + ToConsole(FullKeyPath(names)));
    return *key;
}
