// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry's names of value types.
#include <cstdint>
#include <optional>
#include <string>

// "REG_SZ" and the like; a type without a name shows as its number ("REG_TYPE_42").
std::string TypeName(uint32_t type);
// The types that "add" accepts, by name (letter case ignored).
std::optional<uint32_t> AddableType(const std::string& name);
