// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/registry/RegistryNames.h"

#include "platform/system/Win1252.h"

#include <array>

namespace {

// Each byte's capital within Windows-1252.
constexpr std::array<unsigned char, 256> makeCapitals() {
    // Each byte starts as its own capital, so whatever the steps below leave alone matches only
    // itself.
    std::array<unsigned char, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b);
    for (int b = 'a'; b <= 'z'; ++b)
        table[b] = static_cast<unsigned char>(b - 0x20);
    // Accented small letters lie 0x20 above their capitals: 0xE9 (é) gives 0xC9 (É). 0xF7 is the
    // division sign, and 0xD7 the multiplication sign, so that pair must not be folded together.
    for (int b = 0xE0; b <= 0xFE; ++b)
        if (b != 0xF7) table[b] = static_cast<unsigned char>(b - 0x20);
    // These four lie outside the regular ranges, at other distances from their capitals.
    table[0x9A] = 0x8A; // š Š
    table[0x9C] = 0x8C; // œ Œ
    table[0x9E] = 0x8E; // ž Ž
    table[0xFF] = 0x9F; // ÿ Ÿ
    return table;
}

constexpr std::array<unsigned char, 256> kCapitals = makeCapitals();

// Each byte's capital as the UTF-16 code unit Windows-1252 gives it: one unit a byte.
const std::array<char16_t, 256>& foldedUnits() {
    // Built at the first call and kept; the language makes that first call run once even with
    // several threads.
    static const std::array<char16_t, 256> units = [] {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b)
            table[size_t(b)] = charOfByte(kCapitals[size_t(b)]);
        return table;
    }();
    return units;
}

} // namespace

// Two bytes for each byte of the name, high byte first: "a" gives 00 41, and "ÿ" gives 01 78, its
// capital being U+0178. Stored folds and their order in the indexes depend on this form, so
// changing it would leave existing rows unfindable.
std::string FoldName(const std::string& name) {
    const std::array<char16_t, 256>& units = foldedUnits();
    std::string key(2 * name.size(), '\0');
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t unit = units[static_cast<unsigned char>(name[i])];
        key[2 * i] = char(unit >> 8);
        key[2 * i + 1] = char(unit & 0xFF);
    }
    return key;
}

// Lengths can be compared first because folding turns one byte into exactly one byte.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (kCapitals[static_cast<unsigned char>(a[i])] != kCapitals[static_cast<unsigned char>(b[i])])
            return false;
    return true;
}

// "\A\\B\" gives A and B; an empty path, or one of backslashes alone, gives an empty list.
std::vector<std::string> SplitKeyPath(const std::string& path) {
    std::vector<std::string> names;
    size_t start = 0;
    // start may equal the size, after a trailing backslash or for an empty path; that last round
    // finds no name and ends the loop.
    while (start <= path.size()) {
        size_t end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

std::string JoinKeyPath(const std::vector<std::string>& names) {
    std::string path;
    for (const auto& name : names) {
        if (!path.empty()) path += '\\';
        path += name;
    }
    return path;
}

bool IsValidKeyName(const std::string& name) {
    if (name.empty() || name.size() > kMaxKeyName) return false;
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would be refused as control characters.
    for (char c : name)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

bool IsValidValueName(const std::string& name) {
    return name.size() <= kMaxValueName && name.find('\0') == std::string::npos;
}
