// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ReadableColor.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Measures how far a text colour stands out from its background and, where that is too little,
// searches by halving for the smallest mix with white or black that reaches the minimum. Channels
// are made linear before they are weighted into a luminance, and the ratio is taken from two
// luminances. Where both directions succeed, the smaller shift in luminance wins.
double channel(double value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.red()) + 0.7152 * channel(rgb.green()) + 0.0722 * channel(rgb.blue());
}

// The result is opaque, as neither colour's alpha is carried over. A channel going from 100 to 255
// at share 0.5 gives 177.5, rounded to 178.
QColor mixed(const QColor& from, const QColor& to, double share) {
    auto mix = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    const QColor f = from.toRgb(), t = to.toRgb();
    return QColor(mix(f.red(), t.red()), mix(f.green(), t.green()), mix(f.blue(), t.blue()));
}

// The least share of towards mixed into text that stands minimum against background;
// nothing when even towards itself does not.
std::optional<QColor> leastMix(const QColor& text, const QColor& towards, const QColor& background,
                               double minimum) {
    if (ContrastRatio(towards, background) < minimum) return std::nullopt;
    // high stays a share that reaches the minimum and low one that does not: the check above
    // vouches for 1, and the caller has ruled out 0.
    double low = 0, high = 1;
    for (int step = 0; step < 24; ++step) {
        const double share = (low + high) / 2;
        (ContrastRatio(mixed(text, towards, share), background) >= minimum ? high : low) = share;
    }
    // Rounded to whole channel values, the mix found may fall just short: a step more.
    for (double share = high; share <= 1.0; share += 1.0 / 255) {
        const QColor candidate = mixed(text, towards, share);
        if (ContrastRatio(candidate, background) >= minimum) return candidate;
    }
    return towards;
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the divisor above zero; white and black give 1.05 / 0.05 = 21, in either
    // order.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& text, const QColor& background, double minimum) {
    if (ContrastRatio(text, background) >= minimum) return text;
    const std::optional<QColor> lighter = leastMix(text, Qt::white, background, minimum);
    const std::optional<QColor> darker = leastMix(text, Qt::black, background, minimum);
    auto change = [&text](const QColor& c) { return std::abs(luminance(c) - luminance(text)); };
    if (lighter && darker) return change(*lighter) <= change(*darker) ? *lighter : *darker;
    if (lighter) return *lighter;
    if (darker) return *darker;
    // Reached only with a minimum above about 4.58, since white or black reaches that much on
    // every background.
    return ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background) ? QColor(Qt::white)
                                                                                        : QColor(Qt::black);
}
