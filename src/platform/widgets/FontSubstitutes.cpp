// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/FontSubstitutes.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

namespace {

// Maps each design font name to families Qt tries in order when that font is missing, and can load
// the fonts ahead of use on another thread.
const struct {
    const char* family;
    QStringList substitutes;
} kDesignFonts[] = {
    {"MS Sans Serif", {"Liberation Sans", "Arimo", "Nimbus Sans", "Arial", "Helvetica"}},
    {"Terminal", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Monospace"}},
    {"Lucida Console", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Monospace"}},
};

} // namespace

void InstallFontSubstitutes() {
    // A family that already has substitutes keeps them, so calling this again adds nothing.
    for (const auto& entry : kDesignFonts)
        if (QFont::substitutes(entry.family).isEmpty())
            QFont::insertSubstitutions(entry.family, entry.substitutes);
}

std::jthread WarmDesignFonts() {
    InstallFontSubstitutes();
    // Destroying the returned jthread joins it, so a caller that drops it at once waits for the
    // loading.
    return std::jthread([] {
        for (const auto& entry : kDesignFonts)
            QFontMetrics(QFont(entry.family)).height();
    });
}
