// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/Win1252.h"

#include <gtest/gtest.h>

// Checks fromBytes and toBytes against each other for all 256 byte values, then against fixed
// pairs, since a round trip alone would not notice a mistake made the same way in both directions.
TEST(Win1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    EXPECT_EQ(toBytes(fromBytes(all)), all);
}

// The unassigned bytes, such as 0x81, map to the code point of the same number, which lets them
// survive the way back.
TEST(Win1252, MapsTheCodePageAndItsGaps) {
    struct Case {
        unsigned char byte;
        char16_t unicode;
    } cases[] = {{0x41, u'A'},      {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x8D, u'\u008D'},
                 {0x8F, u'\u008F'}, {0x90, u'\u0090'}, {0x9D, u'\u009D'}, {0x9F, u'\u0178'},
                 {0xE9, u'\u00E9'}, {0x00, u'\0'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        // Built with a length, so that the byte 0x00 gives a text of one character and not an
        // empty one.
        QString text = fromBytes(std::string(1, char(c.byte)));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].unicode(), c.unicode);
        EXPECT_EQ(toBytes(text), std::string(1, char(c.byte)));
    }
}

TEST(Win1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_FALSE(isWin1252(QString::fromUtf8("日本")));
    EXPECT_TRUE(isWin1252(QString::fromUtf8("Café €")));
    // One question mark stands for the whole character, although it takes three bytes in UTF-8.
    EXPECT_EQ(toBytes(QString::fromUtf8("a日b")), "a?b");
}
