// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/StrToInt.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

// Runs StrToInt over a table of texts it must read and a table of texts it must refuse with an
// EConvertError quoting the text unchanged. Leading spaces are skipped, and a decimal number may
// carry one sign. Hexadecimal, after $, x or 0x, takes no sign and is read as a 32-bit pattern, so
// $FFFFFFFF gives -1.
TEST(StrToInt, ReadsDecimalAndHexadecimalAsTheToolkitDoes) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {
        {"10", 10},
        {" 2", 2},
        {"   -3", -3},
        {"+7", 7},
        {"007", 7},
        {"-0", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"$10", 16},
        {"x1f", 31},
        {"X1F", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {" $7FFFFFFF", INT32_MAX},
        {"$FFFFFFFF", -1},
        {"$80000000", INT32_MIN},
        {"$00000001", 1},
        {"0", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

// Hexadecimal is limited by its digits and not its value: $00000001 is read, but $000000001 has
// nine digits and is refused. Spaces are skipped in front only, and a tab not even there.
TEST(StrToInt, RejectsEverythingElseNamingTheTextAsTyped) {
    const char* const cases[] = {
        "",     "   ",        "1.5",         "ten",         "10 ", "1 0", "-",  "+",          "--1",
        "+-1",  "2147483648", "-2147483649", "99999999999", "$",   "0x",  "$G", "$100000000", "$000000001",
        "-$10", "+0x10",      "1e3",         "\t1",         "1\n", "12a", "x",  "0x-1",       "$ 1",
    };
    for (const char* text : cases) {
        try {
            StrToInt(text);
            // Reached only when StrToInt returns; without it an accepted text would pass
            // unnoticed.
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(text) + "' is not a valid integer value");
        }
    }
}
