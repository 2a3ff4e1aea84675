// SPDX-License-Identifier: GPL-3.0-or-later
#include "ValueData.h"

#include "ToolError.h"
#include "platform/registry/RegistryValue.h"

#include <cctype>
#include <charconv>

namespace {

std::string dword(const std::string& text) {
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const char* first = text.data() + (hex ? 2 : 0);
    const char* last = text.data() + text.size();
    uint32_t number = 0;
    const auto [end, error] = std::from_chars(first, last, number, hex ? 16 : 10);
    if (text.empty() || error != std::errc() || end != last)
        throw ToolError(kExitBadInput, "'" + text + "' is not a number from 0 to 4294967295");
    return DwordBytes(number);
}

std::string binary(const std::string& text) {
    if (text.size() % 2 != 0)
        throw ToolError(kExitBadInput, "binary data needs two hexadecimal digits per byte");
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        uint8_t byte = 0;
        const auto [end, error] = std::from_chars(text.data() + i, text.data() + i + 2, byte, 16);
        if (error != std::errc() || end != text.data() + i + 2)
            throw ToolError(kExitBadInput, "'" + text + "' is not binary data in hexadecimal digits");
        bytes.push_back(char(byte));
    }
    return bytes;
}

std::string multiString(const std::string& text) {
    std::string bytes;
    if (!text.empty()) {
        size_t start = 0;
        for (size_t sep; (sep = text.find("\\0", start)) != std::string::npos; start = sep + 2)
            bytes += text.substr(start, sep - start) + '\0';
        bytes += text.substr(start) + '\0';
    }
    return bytes + '\0';
}

} // namespace

std::string DwordBytes(uint32_t number) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = char(number >> (8 * i) & 0xFF);
    return bytes;
}

std::string ValueData(uint32_t type, const std::string& text) {
    switch (type) {
    case REG_DWORD:
        return dword(text);
    case REG_BINARY:
        return binary(text);
    case REG_MULTI_SZ:
        return multiString(text);
    default:
        return text + '\0';
    }
}
