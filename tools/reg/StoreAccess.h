// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The store every command works on: the file RegistryFilePath() names.
#include "platform/registry/RegistryStore.h"

#include <memory>

// A store that cannot be opened (damaged, not a store, unreadable) is bad input.
std::shared_ptr<RegistryStore> OpenStore();
// Raises ToolError (not found) naming the key when it is missing.
RegistryStore::KeyId RequireKey(RegistryStore& store, const std::vector<std::string>& names);
