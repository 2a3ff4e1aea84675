// SPDX-License-Identifier: GPL-3.0-or-later
// query KEY: the key's values, then the full paths of its subkeys, laid out as reg.exe does.
#include "Commands.h"
#include "ConsoleText.h"
#include "KeyPathText.h"
#include "StoreAccess.h"
#include "ToolError.h"
#include "TypeNames.h"

#include <cstdio>

namespace {

// Prints one key from the store: a heading with its path, a line for each value, then the subkeys'
// paths. RunQuery collects everything in one string, and shownData picks the form of a value's
// data by its type, as text, number or plain hex. Names and text pass through ToConsole before
// they are printed.
std::string shownZeros(const std::string& bytes) {
    std::string shown;
    for (char c : bytes)
        shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    return shown;
}

std::string hex(const std::string& bytes) {
    std::string shown;
    char digits[3];
    // The bytes must be unsigned: a negative char would be widened with its sign, and 0xFF would
    // format as FFFFFFFF instead of FF.
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", c);
        shown += digits;
    }
    return shown;
}

std::string shownData(const RegistryValue& value) {
    switch (value.type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
        return ToConsole(shownZeros(value.text()));
    case REG_MULTI_SZ: {
        // The items "a" and "b" are stored as a, 0, b, 0, 0; with the two closing zeros gone they
        // show as a\0b.
        std::string items = value.data;
        // The list's last item and the list itself each end with a zero.
        for (int i = 0; i < 2 && !items.empty() && items.back() == '\0'; ++i)
            items.pop_back();
        return ToConsole(shownZeros(items));
    }
    case REG_DWORD:
        if (value.data.size() == 4) {
            uint32_t number = 0;
            // The lowest byte is stored first, so reading runs from the last: 10 00 00 00 gives
            // 0x10. Data of another length falls through to plain hex.
            for (int i = 3; i >= 0; --i)
                number = number << 8 | static_cast<unsigned char>(value.data[size_t(i)]);
            char text[16];
            std::snprintf(text, sizeof text, "0x%x", number);
            return text;
        }
        return hex(value.data);
    default:
        return hex(value.data);
    }
}

} // namespace

int RunQuery(const Arguments& args) {
    const std::vector<std::string> names = ParseKeyPath(FromConsole(args.positional[0]), false);
    auto store = OpenStore();
    const RegistryStore::KeyId key = RequireKey(*store, names);
    // The path printed is the one the store reports for the key, not the argument as typed.
    const std::vector<std::string> path = store->KeyPath(key);
    std::string out = "\n" + ToConsole(FullKeyPath(path)) + "\n";
    const std::vector<RegistryValue> values = store->Values(key);
    for (const auto& value : values) {
        const std::string name = value.name.empty() ? "(Default)" : ToConsole(value.name);
        out += "    " + name + "    " + TypeName(value.type) + "    " + shownData(value) + "\n";
    }
    if (!values.empty()) out += "\n";
    for (const auto& sub : store->SubKeys(key)) {
        std::vector<std::string> subPath = path;
        subPath.push_back(sub.name);
        out += ToConsole(FullKeyPath(subPath)) + "\n";
    }
    // Written in one go at the end, so an error while reading the store leaves no partial listing
    // on stdout.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}
