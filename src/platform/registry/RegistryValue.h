// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One typed value of the store: its name as created, its registry type number and its
// raw bytes. A string value's bytes end with the terminating zero, as on Windows.
#include <cstdint>
#include <string>

enum RegistryType : uint32_t {
    REG_NONE = 0,
    REG_SZ = 1,
    REG_EXPAND_SZ = 2,
    REG_BINARY = 3,
    REG_DWORD = 4,
    REG_MULTI_SZ = 7,
};

// The types whose bytes are text, which a .reg file of version 5.00 holds as UTF-16LE.
inline bool IsTextType(uint32_t type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

struct RegistryValue {
    std::string name;
    uint32_t type = REG_NONE;
    std::string data;

    bool isString() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
    // A string value's text: its bytes without the terminating zero (whole when it lacks one).
    std::string text() const;
    bool operator==(const RegistryValue&) const = default;
};
