// SPDX-License-Identifier: GPL-3.0-or-later
#include "StoreDump.h"

#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

namespace {

// Turns a store file into text by walking its keys from the root, a key's own values first and
// then its subkeys, depth first. Value bytes are written as two hexadecimal digits each, so "h"
// with its closing zero byte becomes "6800" and zero bytes stay visible in a comparison.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

void dumpKey(RegistryStore& store, RegistryStore::KeyId key, std::string& out) {
    out += "[" + JoinKeyPath(store.KeyPath(key)) + "]\n";
    for (const auto& value : store.Values(key))
        out += "  " + (value.name.empty() ? std::string("@") : value.name) + " type " +
               std::to_string(value.type) + " = " + hex(value.data) + "\n";
    for (const auto& sub : store.SubKeys(key))
        dumpKey(store, sub.id, out);
}

} // namespace

std::string dumpStore(const QString& file) {
    auto store = RegistryStore::Open(file.toStdString());
    std::string out;
    dumpKey(*store, RegistryStore::kRoot, out);
    return out;
}
