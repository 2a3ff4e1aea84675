// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Colours kept readable, as terminals' minimum-contrast option keeps them: a text colour
// lightened or darkened just enough to stand at least kMinimumContrast against its
// background (the contrast ratio of the Web Content Accessibility Guidelines).
#include <QColor>

inline constexpr double kMinimumContrast = 4.5;

// The contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// text as it is where it already stands out from background; else moved towards white or
// black, whichever reaches the minimum with less change (or, where neither does, the one
// that stands out more).
QColor ReadableOn(const QColor& text, const QColor& background, double minimum = kMinimumContrast);
