// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/AnsiPalette.h"

#include "platform/widgets/ReadableColor.h"

#include <array>

namespace {

// Turns an AnsiStyle into drawing colours. AnsiStylePens settles the background first, because a
// coded text colour is then made readable on it; colorOf passes RGB values through and looks
// palette entries up in AnsiPaletteColor.
constexpr std::array<QRgb, 16> kNamed = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                         0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                         0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr int kNormalColors = 8;
constexpr int kCubeStart = 16;
constexpr int kGreyStart = 232;

// Steps 0..5 give 0, 95, 135, 175, 215 and 255; the first gap is wider than the others.
int cubeLevel(int step) {
    return step == 0 ? 0 : 55 + 40 * step;
}

// bright moves only entries 0..7, so 1 becomes 9; higher entries and RGB stay as they are.
QColor colorOf(const AnsiColor& color, bool bright) {
    if (color.kind == AnsiColor::Rgb) return QColor(QRgb(color.value));
    const int index = int(color.value);
    return AnsiPaletteColor(bright && index < kNormalColors ? index + kNormalColors : index);
}

} // namespace

QColor AnsiPaletteColor(int index) {
    if (index < 0 || index > 255) return QColor();
    if (index < kCubeStart) return QColor(kNamed[size_t(index)]);
    if (index < kGreyStart) {
        // Red counts in 36s, green in 6s: index 208 is cube 192, steps 5, 2, 0, giving (255, 135,
        // 0).
        const int cube = index - kCubeStart;
        return QColor(cubeLevel(cube / 36), cubeLevel(cube / 6 % 6), cubeLevel(cube % 6));
    }
    // Runs from 8 at index 232 to 238 at 255.
    const int grey = 8 + 10 * (index - kGreyStart);
    return QColor(grey, grey, grey);
}

AnsiPens AnsiStylePens(const AnsiStyle& style, const QColor& textColor, const QColor& paneColor) {
    AnsiPens pens;
    // Bold never brightens a background.
    if (style.background.kind != AnsiColor::Default) pens.background = colorOf(style.background, false);
    pens.foreground = style.foreground.kind == AnsiColor::Default
                          ? textColor
                          : ReadableOn(colorOf(style.foreground, style.bold),
                                       pens.background.isValid() ? pens.background : paneColor);
    return pens;
}
