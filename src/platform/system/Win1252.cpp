// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Win1252.h"

#include <array>

namespace {

// 0x80..0x9F; the unassigned positions hold their own value (the C1 control).
constexpr std::array<char16_t, 32> kHigh = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

// Only 0x80..0x9F needs the table: 0x80 gives U+20AC, while 0xE9 gives U+00E9 directly.
char16_t charOfByte(unsigned char b) {
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

// The inverse of charOfByte: U+20AC is found at index 0 and gives 0x80. U+0081 is in the table as
// itself and gives 0x81, but U+0080 is not there and gives -1.
int byteOfChar(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return int(c);
    for (size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return int(0x80 + i);
    return -1;
}

QString fromBytes(std::string_view bytes) {
    // Left unfilled because the loop writes each position: one byte always makes one UTF-16 unit.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (size_t i = 0; i < bytes.size(); ++i)
        out[i] = charOfByte(static_cast<unsigned char>(bytes[i]));
    return text;
}

std::string toBytes(const QString& text) {
    std::string bytes;
    bytes.reserve(size_t(text.size()));
    for (QChar c : text) {
        // This goes by UTF-16 unit, so a character above U+FFFF becomes two question marks.
        // Callers that must not lose text check isWin1252 first, as localToBytes does.
        int b = byteOfChar(c.unicode());
        bytes.push_back(b < 0 ? '?' : char(b));
    }
    return bytes;
}

bool isWin1252(const QString& text) {
    for (QChar c : text)
        if (byteOfChar(c.unicode()) < 0) return false;
    return true;
}
