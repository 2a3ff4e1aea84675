// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/CharsetNames.h"

#include <strings.h>

namespace {

// Translates between charset numbers and their identifiers by scanning one table in either
// direction. A miss gives nullopt, so the caller decides what to do with a value or name that is
// not listed.
struct CharsetName {
    int value;
    const char* name;
};

// Both lookups stop at the first hit: a second name for a listed value could be read but would not
// be written back.
const CharsetName kCharsetNames[] = {
    {ANSI_CHARSET, "ANSI_CHARSET"},
    {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
    {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
    {MAC_CHARSET, "MAC_CHARSET"},
    {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
    {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
    {JOHAB_CHARSET, "JOHAB_CHARSET"},
    {GB2312_CHARSET, "GB2312_CHARSET"},
    {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
    {GREEK_CHARSET, "GREEK_CHARSET"},
    {TURKISH_CHARSET, "TURKISH_CHARSET"},
    {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
    {HEBREW_CHARSET, "HEBREW_CHARSET"},
    {ARABIC_CHARSET, "ARABIC_CHARSET"},
    {BALTIC_CHARSET, "BALTIC_CHARSET"},
    {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
    {THAI_CHARSET, "THAI_CHARSET"},
    {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
    {OEM_CHARSET, "OEM_CHARSET"},
};

} // namespace

std::optional<std::string> CharsetToIdent(int charset) {
    for (const auto& c : kCharsetNames)
        if (c.value == charset) return std::string(c.name);
    return std::nullopt;
}

std::optional<int> IdentToCharset(const std::string& ident) {
    // The whole name must match: "ansi_charset" gives 0, while "ANSI" gives nullopt.
    for (const auto& c : kCharsetNames)
        if (strcasecmp(c.name, ident.c_str()) == 0) return c.value;
    return std::nullopt;
}
