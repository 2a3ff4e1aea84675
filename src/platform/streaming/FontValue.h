// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TFont: a font as the toolkit publishes it. Charset, Color, Height (the negative
// character height in pixels), Name and Style (a set of fsBold, fsItalic, fsUnderline,
// fsStrikeOut); none has a default, so a font that is written is written whole.
#include "platform/widgets/CharsetNames.h"
#include "platform/widgets/ColorNames.h"

#include <QFont>

class QWidget;

struct TFontValue {
    QFont Font;
    TColor Color = clWindowText;
    int Charset = DEFAULT_CHARSET;
};

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The negative pixel height; a font sized in points counts at 96 pixels per inch.
int FontHeight(const QFont& font);
// A negative height is the character height, a positive one the cell height; both
// become the pixel size. Zero leaves the size as it is.
void SetFontHeight(QFont& font, int height);
int FontStyle(const QFont& font);
void SetFontStyle(QFont& font, int style);

// A widget's font with its text colour (the palette's foreground); the character set,
// which Qt fonts lack, is kept with the widget.
TFontValue WidgetFont(const QWidget& widget);
void SetWidgetFont(QWidget& widget, const TFontValue& font);
// The character set kept with a widget (DEFAULT_CHARSET unless set).
int WidgetCharset(const QWidget& widget);
void SetWidgetCharset(QWidget& widget, int charset);
// True when the widget has a font of its own rather than its parent's.
bool HasOwnFont(const QWidget& widget);

// Registers the "TFont" description (the standard descriptions do).
void RegisterFontClass();
