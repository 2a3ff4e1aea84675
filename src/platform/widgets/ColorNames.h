// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours as the toolkit stores them: a 32-bit TColor that is either an RGB value
// (0x00BBGGRR) or, with the top bit set, the index of a system colour. The standard
// identifiers (clBlack, clBtnFace, ...) name some of them; other values are written as
// decimal integers.
#include <QColor>
#include <cstdint>
#include <optional>
#include <string>

using TColor = int32_t;

constexpr TColor kSystemColor = TColor(0x80000000u);
constexpr TColor systemColor(int index) {
    return TColor(0x80000000u | uint32_t(index));
}

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF;
constexpr TColor clScrollBar = systemColor(0), clBackground = systemColor(1),
                 clActiveCaption = systemColor(2), clInactiveCaption = systemColor(3),
                 clMenu = systemColor(4), clWindow = systemColor(5), clWindowFrame = systemColor(6),
                 clMenuText = systemColor(7), clWindowText = systemColor(8), clCaptionText = systemColor(9),
                 clActiveBorder = systemColor(10), clInactiveBorder = systemColor(11),
                 clAppWorkSpace = systemColor(12), clHighlight = systemColor(13),
                 clHighlightText = systemColor(14), clBtnFace = systemColor(15),
                 clBtnShadow = systemColor(16), clGrayText = systemColor(17), clBtnText = systemColor(18),
                 clInactiveCaptionText = systemColor(19), clBtnHighlight = systemColor(20),
                 cl3DDkShadow = systemColor(21), cl3DLight = systemColor(22), clInfoText = systemColor(23),
                 clInfoBk = systemColor(24), clHotLight = systemColor(26),
                 clGradientActiveCaption = systemColor(27), clGradientInactiveCaption = systemColor(28),
                 clMenuHighlight = systemColor(29), clMenuBar = systemColor(30);
constexpr TColor clNone = 0x1FFFFFFF, clDefault = 0x20000000;

// The identifier of a colour value, if it has one.
std::optional<std::string> ColorToIdent(TColor color);
// The value of an identifier, letter case ignored.
std::optional<TColor> IdentToColor(const std::string& ident);
// The identifier, else the decimal value.
std::string ColorToString(TColor color);
// An identifier or an integer in the toolkit's notation; else EConvertError.
TColor StringToColor(const std::string& text);

// The colour shown on screen: system colours come from the application's palette;
// clNone and clDefault give an invalid QColor.
QColor ColorToQColor(TColor color);
// The TColor of a colour shown on screen: preferred (typically the property's design
// value, such as clBtnFace) when it shows as that colour, else its RGB value.
TColor QColorToColor(const QColor& color, std::optional<TColor> preferred = std::nullopt);
