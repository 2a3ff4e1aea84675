// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorNames.h"

#include "platform/system/StrToInt.h"

#include <QGuiApplication>
#include <QPalette>
#include <strings.h>

namespace {

// Converts 32-bit colour values to and from identifiers, decimal text and QColor. Text goes
// through one table scanned in either direction, with plain integers as the fallback. Screen
// colours split on the top bit: RGB values are unpacked byte by byte, and system indexes go
// through kSystemRoles to the application's palette. A QColor does not tell a system colour from
// an equal RGB value, so on the way back the caller can pass the value it prefers.
struct ColorName {
    TColor value;
    const char* name;
};

// Values and names are each unique here, so a named colour survives the trip to text and back.
const ColorName kColorNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"},
    {0xF0CAA6, "clSkyBlue"},
    {0xF0FBFF, "clCream"},
    {0xA4A0A0, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// Where each system colour index shows in a Qt palette.
struct SystemRole {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The position is the system index, so entries can't be reordered or left out: clBtnFace is index
// 15 and must find the sixteenth entry. Index 25 has no identifier but keeps its place so that
// clHotLight stays at 26.
const SystemRole kSystemRoles[] = {
    {QPalette::Active, QPalette::Button},          // scroll bar
    {QPalette::Active, QPalette::Dark},            // desktop background
    {QPalette::Active, QPalette::Highlight},       // active caption
    {QPalette::Active, QPalette::Mid},             // inactive caption
    {QPalette::Active, QPalette::Window},          // menu
    {QPalette::Active, QPalette::Base},            // window
    {QPalette::Active, QPalette::Shadow},          // window frame
    {QPalette::Active, QPalette::WindowText},      // menu text
    {QPalette::Active, QPalette::WindowText},      // window text
    {QPalette::Active, QPalette::HighlightedText}, // caption text
    {QPalette::Active, QPalette::Button},          // active border
    {QPalette::Active, QPalette::Button},          // inactive border
    {QPalette::Active, QPalette::Dark},            // application work space
    {QPalette::Active, QPalette::Highlight},       // highlight
    {QPalette::Active, QPalette::HighlightedText}, // highlight text
    {QPalette::Active, QPalette::Button},          // button face
    {QPalette::Active, QPalette::Dark},            // button shadow
    {QPalette::Disabled, QPalette::Text},          // gray text
    {QPalette::Active, QPalette::ButtonText},      // button text
    {QPalette::Disabled, QPalette::WindowText},    // inactive caption text
    {QPalette::Active, QPalette::Light},           // button highlight
    {QPalette::Active, QPalette::Shadow},          // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},        // 3-D light
    {QPalette::Active, QPalette::ToolTipText},     // info text
    {QPalette::Active, QPalette::ToolTipBase},     // info background
    {QPalette::Active, QPalette::Window},          // (unused index)
    {QPalette::Active, QPalette::Link},            // hot light
    {QPalette::Active, QPalette::Highlight},       // gradient active caption
    {QPalette::Active, QPalette::Mid},             // gradient inactive caption
    {QPalette::Active, QPalette::Highlight},       // menu highlight
    {QPalette::Active, QPalette::Window},          // menu bar
};

} // namespace

std::optional<std::string> ColorToIdent(TColor color) {
    for (const auto& c : kColorNames)
        if (c.value == color) return std::string(c.name);
    return std::nullopt;
}

std::optional<TColor> IdentToColor(const std::string& ident) {
    for (const auto& c : kColorNames)
        if (strcasecmp(c.name, ident.c_str()) == 0) return c.value;
    return std::nullopt;
}

std::string ColorToString(TColor color) {
    auto ident = ColorToIdent(color);
    // An unnamed value comes out as signed decimal: 0x123456 gives 1193046, and system index 25
    // gives -2147483623, because the top bit is the sign.
    return ident ? *ident : std::to_string(color);
}

TColor StringToColor(const std::string& text) {
    auto value = IdentToColor(text);
    // Identifiers are tried first; StrToInt gets whatever is not one, and its failure is what
    // reaches the caller.
    return value ? *value : StrToInt(text);
}

QColor ColorToQColor(TColor color) {
    // Tested before the bits are taken apart: neither value has the top bit set, so clNone would
    // otherwise show as white (0xFFFFFF) and clDefault as black.
    if (color == clNone || color == clDefault) return QColor();
    const uint32_t bits = uint32_t(color);
    if (bits & 0x80000000u) {
        const uint32_t index = bits & 0xFFu;
        // The low byte can reach 255 but the table ends at 30; past it the result is an invalid
        // colour, as for clNone.
        if (index >= std::size(kSystemRoles)) return QColor();
        const SystemRole& r = kSystemRoles[index];
        // The palette is read on each call, so a changed application palette shows in the next
        // conversion.
        return QGuiApplication::palette().color(r.group, r.role);
    }
    // Red is the lowest byte: clNavy, 0x800000, gives red 0, green 0 and blue 128.
    return QColor(int(bits & 0xFF), int((bits >> 8) & 0xFF), int((bits >> 16) & 0xFF));
}

TColor QColorToColor(const QColor& color, std::optional<TColor> preferred) {
    // Comes before the validity check, so an invalid colour with clDefault preferred stays
    // clDefault instead of turning into clNone.
    if (preferred && ColorToQColor(*preferred) == color) return *preferred;
    if (!color.isValid()) return clNone;
    const QColor rgb = color.toRgb();
    // Alpha is dropped. Red 255, green 128, blue 0 packs to 0x0080FF, or 33023.
    return TColor(uint32_t(rgb.red()) | uint32_t(rgb.green()) << 8 | uint32_t(rgb.blue()) << 16);
}
