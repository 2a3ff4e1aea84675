// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes keys in the text format of the Windows registry editor, version 5.00, as UTF-8:
// the key, then its subkeys in the store's order, each with its values in their order.
#include "platform/registry/RegistryStore.h"

#include <string>

// Raises ToolError (bad input) for a value name that the format cannot hold (CR or LF).
std::string WriteRegFile(RegistryStore& store, RegistryStore::KeyId key);
