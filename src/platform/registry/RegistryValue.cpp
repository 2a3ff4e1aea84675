// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegistryValue.h"

// Drops at most one trailing zero: "ab\0\0" gives "ab\0".
std::string RegistryValue::text() const {
    if (!data.empty() && data.back() == '\0') return data.substr(0, data.size() - 1);
    return data;
}
