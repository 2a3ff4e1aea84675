// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/FontValue.h"

#include "platform/streaming/ClassInfo.h"
#include "platform/system/Win1252.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <cmath>

namespace {

// Translates between Qt fonts and the TFont description used in component text. TFontValue carries
// the font, colour and charset together: WidgetFont gathers them from a widget's font, palette and
// a dynamic property, and SetWidgetFont puts them back in the same places. RegisterFontClass
// describes the value's properties through the same height and style helpers.
const char* const kCharsetProperty = "fontCharset";
constexpr double kPixelsPerInch = 96.0;

} // namespace

int FontHeight(const QFont& font) {
    // A font sized in points reports a pixel size of -1 and falls to the conversion below, where 9
    // points become 9 * 96 / 72 = 12 and the result is -12.
    if (font.pixelSize() > 0) return -font.pixelSize();
    return -int(std::lround(font.pointSizeF() * kPixelsPerInch / 72.0));
}

void SetFontHeight(QFont& font, int height) {
    // The sign is dropped, so 12 and -12 both set 12 pixels and read back as -12. Zero leaves the
    // size alone, as Qt takes only positive pixel sizes.
    if (height != 0) font.setPixelSize(std::abs(height));
}

int FontStyle(const QFont& font) {
    return (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) |
           (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
}

void SetFontStyle(QFont& font, int style) {
    // All four attributes are assigned, so a flag missing from style switches its attribute off.
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
}

TFontValue WidgetFont(const QWidget& widget) {
    TFontValue f;
    f.Font = widget.font();
    f.Color = QColorToColor(widget.palette().color(widget.foregroundRole()), clWindowText);
    f.Charset = WidgetCharset(widget);
    return f;
}

void SetWidgetFont(QWidget& widget, const TFontValue& font) {
    widget.setFont(font.Font);
    // Changing a copy of the current palette keeps the widget's other colours.
    QPalette palette = widget.palette();
    palette.setColor(widget.foregroundRole(), ColorToQColor(font.Color));
    widget.setPalette(palette);
    SetWidgetCharset(widget, font.Charset);
}

int WidgetCharset(const QWidget& widget) {
    const QVariant charset = widget.property(kCharsetProperty);
    return charset.isValid() ? charset.toInt() : DEFAULT_CHARSET;
}

void SetWidgetCharset(QWidget& widget, int charset) {
    widget.setProperty(kCharsetProperty, charset);
}

bool HasOwnFont(const QWidget& widget) {
    return widget.testAttribute(Qt::WA_SetFont);
}

void RegisterFontClass() {
    // The order of the style names must follow the bits of the fsBold to fsStrikeOut flags,
    // because reader and writer use a name's position as its bit number.
    TClassBuilder<TFontValue>("TFont")
        .identifier(
            "Charset", kCharsetIdents, [](TFontValue& f) { return f.Charset; },
            [](TFontValue& f, int64_t v) { f.Charset = int(v); })
        .range(0, 255)
        .identifier(
            "Color", kColorIdents, [](TFontValue& f) { return f.Color; },
            [](TFontValue& f, int64_t v) { f.Color = TColor(v); })
        .integer(
            "Height", [](TFontValue& f) { return FontHeight(f.Font); },
            [](TFontValue& f, int64_t v) { SetFontHeight(f.Font, int(v)); })
        .string(
            "Name", [](TFontValue& f) { return toBytes(f.Font.family()); },
            [](TFontValue& f, const std::string& v) { f.Font.setFamily(fromBytes(v)); })
        .set(
            "Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"},
            [](TFontValue& f) { return FontStyle(f.Font); },
            [](TFontValue& f, int64_t v) { SetFontStyle(f.Font, int(v)); })
        .Register();
}
