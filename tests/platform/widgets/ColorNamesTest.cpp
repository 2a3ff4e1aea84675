// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorNames.h"
#include "platform/system/Exception.h"
#include "platform/widgets/CharsetNames.h"

#include <QGuiApplication>
#include <QPalette>
#include <gtest/gtest.h>

// Checks the conversions between colour values, their identifiers, their text and QColor, and then
// those between charset numbers and names. A colour value holds red in its lowest byte and blue in
// its third, so clRed is 0x0000FF and clBlue 0xFF0000. The negative values are colours such as the
// button face, which are looked up in the palette. The Ident functions answer nullopt for what
// they do not know, while the String functions use plain numbers for values without a name.
TEST(ColorNames, StandardIdentifiersHaveTheToolkitsValues) {
    struct Case {
        const char* name;
        TColor value;
    } cases[] = {
        {"clBlack", 0x000000},         {"clMaroon", 0x000080},     {"clGreen", 0x008000},
        {"clOlive", 0x008080},         {"clNavy", 0x800000},       {"clPurple", 0x800080},
        {"clTeal", 0x808000},          {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},           {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},          {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},         {"clBtnFace", -2147483633}, {"clWindow", -2147483643},
        {"clWindowText", -2147483640}, {"clBtnText", -2147483630}, {"clHighlight", -2147483635},
        {"clNone", 0x1FFFFFFF},        {"clDefault", 0x20000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ColorToIdent(c.value), c.name);
        EXPECT_EQ(IdentToColor(c.name), c.value);
        EXPECT_EQ(ColorToString(c.value), c.name);
        EXPECT_EQ(StringToColor(c.name), c.value);
    }
}

TEST(ColorNames, OtherValuesAreIntegers) {
    EXPECT_EQ(ColorToIdent(0x123456), std::nullopt);
    // The number is written in decimal: 0x123456 is 1193046.
    EXPECT_EQ(ColorToString(0x123456), "1193046");
    EXPECT_EQ(StringToColor("1193046"), 0x123456);
    EXPECT_EQ(StringToColor("-2147483633"), clBtnFace);
    // Letter case does not matter when a name is looked up.
    EXPECT_EQ(IdentToColor("CLYELLOW"), clYellow);
    EXPECT_EQ(IdentToColor("clPink"), std::nullopt);
    // StringToColor has no empty answer to give: a text that is neither a known name nor a number
    // throws.
    EXPECT_THROW(StringToColor("clPink"), EConvertError);
}

TEST(ColorNames, ScreenColoursFollowRgbOrderAndThePalette) {
    EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
    EXPECT_EQ(ColorToQColor(clNavy), QColor(0, 0, 128));
    // The lowest byte, 0x56, becomes red and 0x12 becomes blue, the reverse of how the hex number
    // reads.
    EXPECT_EQ(ColorToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    // The expected colours come from the palette in force, so the test does not depend on one
    // theme.
    const QPalette palette = QGuiApplication::palette();
    EXPECT_EQ(ColorToQColor(clBtnFace), palette.color(QPalette::Active, QPalette::Button));
    EXPECT_EQ(ColorToQColor(clWindow), palette.color(QPalette::Active, QPalette::Base));
    EXPECT_EQ(ColorToQColor(clWindowText), palette.color(QPalette::Active, QPalette::WindowText));
    // clNone stands for no colour and gives an invalid QColor; the last check of this test goes
    // the other way.
    EXPECT_FALSE(ColorToQColor(clNone).isValid());

    EXPECT_EQ(QColorToColor(QColor(0x56, 0x34, 0x12)), 0x123456);
    // The second argument is a colour value to prefer: when it looks the same as the QColor it is
    // returned as it is, so clBtnFace keeps following the palette and does not become a fixed RGB
    // value.
    EXPECT_EQ(QColorToColor(ColorToQColor(clBtnFace), clBtnFace), clBtnFace);
    EXPECT_EQ(QColorToColor(QColor(128, 128, 128), clBtnFace), clGray) << "gray is not the button face";
    EXPECT_EQ(QColorToColor(QColor()), clNone);
}

// Unknown numbers and names give nullopt both ways, and names are found whatever their letter
// case.
TEST(CharsetNames, IdentifiersBothWays) {
    struct Case {
        const char* name;
        int value;
    } cases[] = {{"ANSI_CHARSET", 0},       {"DEFAULT_CHARSET", 1},   {"SYMBOL_CHARSET", 2},
                 {"SHIFTJIS_CHARSET", 128}, {"RUSSIAN_CHARSET", 204}, {"EASTEUROPE_CHARSET", 238},
                 {"OEM_CHARSET", 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CharsetToIdent(c.value), c.name);
        EXPECT_EQ(IdentToCharset(c.name), c.value);
    }
    EXPECT_EQ(IdentToCharset("default_charset"), DEFAULT_CHARSET);
    EXPECT_EQ(CharsetToIdent(3), std::nullopt);
    EXPECT_EQ(IdentToCharset("KLINGON_CHARSET"), std::nullopt);
}
