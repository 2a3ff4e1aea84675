// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The colours of ANSI codes as a terminal shows them: 16 named colours, a 6x6x6 cube and
// 24 greys.
#include "platform/text/AnsiText.h"

#include <QColor>

// Colour of palette entry index (0..255).
QColor AnsiPaletteColor(int index);
// A style's colours for drawing: defaults replaced by the pane's own, bold turning the
// eight normal colours bright, and a code's text colour made readable on the background
// it is drawn on (its own, else the pane's); the operator's text colour is drawn as chosen.
struct AnsiPens {
    QColor foreground;
    QColor background; // invalid: the pane's background shows
};
AnsiPens AnsiStylePens(const AnsiStyle& style, const QColor& textColor, const QColor& paneColor);
