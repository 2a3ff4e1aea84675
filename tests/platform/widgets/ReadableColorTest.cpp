// SPDX-License-Identifier: GPL-3.0-or-later
// glftpd's colours readable on any pane: each of the 16 named colours drawn at least 4.5:1
// against white, black and the default pane colour, changed no more than it takes, and
// left alone where it already stands out.
#include "platform/widgets/ReadableColor.h"
#include "platform/widgets/AnsiPalette.h"

#include <QApplication>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

AnsiStyle foreground(int index, bool bold = false) {
    AnsiStyle style;
    style.foreground = {AnsiColor::Indexed, std::uint32_t(index)};
    style.bold = bold;
    return style;
}

} // namespace

TEST(ReadableColor, ContrastRatiosAreTheGuidelinesOnes) {
    const struct {
        QColor a, b;
        double ratio;
    } cases[] = {
        {Qt::black, Qt::white, 21.0},        {Qt::white, Qt::white, 1.0},
        {QColor(0x777777), Qt::white, 4.48}, {QColor(0xffff00), Qt::white, 1.07},
        {QColor(0x0000ee), Qt::black, 2.23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a.name().toStdString() + " on " + c.b.name().toStdString());
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.01);
        EXPECT_NEAR(ContrastRatio(c.b, c.a), c.ratio, 0.01);
    }
}

TEST(ReadableColor, EveryNamedColourReachesTheMinimumOnWhiteBlackAndThePanesDefault) {
    const QColor panes[] = {Qt::white, Qt::black, QApplication::palette().color(QPalette::Base)};
    for (const QColor& pane : panes) {
        for (int index = 0; index < 16; ++index) {
            SCOPED_TRACE("colour " + std::to_string(index) + " on " + pane.name().toStdString());
            const QColor named = AnsiPaletteColor(index);
            const QColor drawn = AnsiStylePens(foreground(index), Qt::black, pane).foreground;
            const double ratio = ContrastRatio(drawn, pane);
            EXPECT_GE(ratio, kMinimumContrast);
            if (ContrastRatio(named, pane) >= kMinimumContrast) {
                EXPECT_EQ(drawn, named) << "a readable colour is drawn as it is";
            } else {
                // Just enough: not far past the minimum, and the colour's hue kept in view.
                EXPECT_LT(ratio, kMinimumContrast + 0.35) << drawn.name().toStdString();
            }
        }
    }
}

TEST(ReadableColor, BrightYellowOnWhiteIsDarkenedAndBlueOnBlackLifted) {
    const struct {
        const char* name;
        int index;
        QColor pane;
        bool darker;
    } cases[] = {
        {"yellow on white", 11, Qt::white, true},
        {"cyan on white", 6, Qt::white, true},
        {"black on black", 0, Qt::black, false},
        {"blue on black", 4, Qt::black, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QColor named = AnsiPaletteColor(c.index);
        const QColor drawn = AnsiStylePens(foreground(c.index), Qt::black, c.pane).foreground;
        EXPECT_EQ(drawn.lightness() < named.lightness(), c.darker) << drawn.name().toStdString();
    }
}

TEST(ReadableColor, ACodesOwnBackgroundAndTheOperatorsTextColourDecide) {
    // Yellow on a code's blue background stands out: as it is, though the pane is white.
    AnsiStyle onBlue = foreground(11);
    onBlue.background = {AnsiColor::Indexed, 4};
    EXPECT_EQ(AnsiStylePens(onBlue, Qt::black, Qt::white).foreground, AnsiPaletteColor(11));
    // The operator's own text colour is drawn as chosen.
    EXPECT_EQ(AnsiStylePens(AnsiStyle{}, QColor(0xeeeeee), Qt::white).foreground, QColor(0xeeeeee));
    // Text over a find match's yellow.
    const QColor match(255, 214, 0);
    EXPECT_GE(ContrastRatio(ReadableOn(AnsiPaletteColor(11), match), match), kMinimumContrast);
}
