// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/StrToInt.h"

#include "platform/system/Exception.h"

#include <optional>

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at pos, 0 when there is none.
size_t hexPrefix(const std::string& s, size_t pos) {
    if (pos < s.size() && (s[pos] == '$' || s[pos] == 'x' || s[pos] == 'X')) return 1;
    if (pos + 1 < s.size() && s[pos] == '0' && (s[pos + 1] == 'x' || s[pos + 1] == 'X')) return 2;
    return 0;
}

std::optional<int32_t> parseHex(const std::string& s, size_t pos) {
    // Eight digits fill the 32 bits exactly, so the shift below never pushes a digit out.
    const size_t digits = s.size() - pos;
    if (digits == 0 || digits > 8) return std::nullopt;
    uint32_t value = 0;
    for (; pos < s.size(); ++pos) {
        int d = hexDigit(s[pos]);
        if (d < 0) return std::nullopt;
        value = value << 4 | uint32_t(d);
    }
    // The pattern is reinterpreted as signed: "$FFFFFFFF" gives -1 and "$80000000" gives
    // -2147483648.
    return int32_t(value);
}

std::optional<int32_t> parseDecimal(const std::string& s, size_t pos) {
    bool negative = false;
    if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    if (pos == s.size()) return std::nullopt;
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : INT32_MAX;
    int64_t value = 0;
    for (; pos < s.size(); ++pos) {
        if (s[pos] < '0' || s[pos] > '9') return std::nullopt;
        value = value * 10 + (s[pos] - '0');
        // Checked after each digit, so value never exceeds ten times the limit plus 9 and cannot
        // overflow 64 bits, however long the text.
        if (value > limit) return std::nullopt;
    }
    return int32_t(negative ? -value : value);
}

} // namespace

int32_t StrToInt(const std::string& text) {
    size_t pos = text.find_first_not_of(' ');
    // Empty or all-blank text puts pos at the end, where parseDecimal finds no digit and the
    // conversion fails.
    if (pos == std::string::npos) pos = text.size();
    const size_t prefix = hexPrefix(text, pos);
    // A sign hides a hexadecimal prefix: "-$10" goes to parseDecimal, which stops at the "$" and
    // fails.
    std::optional<int32_t> value = prefix ? parseHex(text, pos + prefix) : parseDecimal(text, pos);
    if (!value) throw EConvertError("'" + text + "' is not a valid integer value");
    return *value;
}
