// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes keys in the text format of the Windows registry editor, version 5.00, in the
// encoding of that header, UTF-16LE after its byte order mark:
// the key, then its subkeys in the store's order, each with its values in their order.
// The text goes to write piece by piece as the keys are read, each key's path grown from
// its parent's, so time and memory follow the bytes written, not the depth of the keys.
#include "platform/registry/RegistryStore.h"

#include <functional>
#include <string_view>

using RegFileWrite = std::function<void(std::string_view bytes)>;

// Raises ToolError (bad input) for a value name that the format cannot hold (CR or LF).
void WriteRegFile(RegistryStore& store, RegistryStore::KeyId key, const RegFileWrite& write);
