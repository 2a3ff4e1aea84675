// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StoreKeptOpen.h"

#include "platform/registry/RegIniFile.h"
#include "platform/system/Exception.h"

std::shared_ptr<RegistryStore> StoreKeptOpen() {
    try {
        return RegistryStore::Open(RegistryFilePath());
    } catch (const Exception&) {
        return nullptr;
    }
}

std::future<std::shared_ptr<RegistryStore>> OpenStoreAhead() {
    return std::async(std::launch::async, StoreKeptOpen);
}
