// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeNames.h"

#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryValue.h"

namespace {

struct TypeEntry {
    uint32_t type;
    const char* name;
    bool addable;
};

constexpr TypeEntry kTypes[] = {
    {REG_NONE, "REG_NONE", false},
    {REG_SZ, "REG_SZ", true},
    {REG_EXPAND_SZ, "REG_EXPAND_SZ", true},
    {REG_BINARY, "REG_BINARY", true},
    {REG_DWORD, "REG_DWORD", true},
    {5, "REG_DWORD_BIG_ENDIAN", false},
    {6, "REG_LINK", false},
    {REG_MULTI_SZ, "REG_MULTI_SZ", true},
    {8, "REG_RESOURCE_LIST", false},
    {9, "REG_FULL_RESOURCE_DESCRIPTOR", false},
    {10, "REG_RESOURCE_REQUIREMENTS_LIST", false},
    {11, "REG_QWORD", false},
};

} // namespace

std::string TypeName(uint32_t type) {
    for (const auto& entry : kTypes)
        if (entry.type == type) return entry.name;
    return "REG_TYPE_" + std::to_string(type);
}

std::optional<uint32_t> AddableType(const std::string& name) {
    for (const auto& entry : kTypes)
        if (entry.addable && SameName(name, entry.name)) return entry.type;
    return std::nullopt;
}
