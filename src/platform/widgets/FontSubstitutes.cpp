// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/FontSubstitutes.h"

#include <QFont>
#include <QStringList>

// Gives Qt an ordered list of replacement families for three font names, to be tried when the
// named font is not installed.
void InstallFontSubstitutes() {
    const struct {
        const char* family;
        QStringList substitutes;
    } table[] = {
        {"MS Sans Serif", {"Liberation Sans", "Arimo", "Nimbus Sans", "Arial", "Helvetica"}},
        {"Terminal", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Monospace"}},
        {"Lucida Console", {"Liberation Mono", "Cousine", "DejaVu Sans Mono", "Monospace"}},
    };
    // A family that already has substitutes keeps them, so calling this again adds nothing.
    for (const auto& entry : table)
        if (QFont::substitutes(entry.family).isEmpty())
            QFont::insertSubstitutions(entry.family, entry.substitutes);
}
