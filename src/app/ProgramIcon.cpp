// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIcon.h"

#include "core/Version.h"

// Registers the built-in resources before the lookup, so the fallback picture can be found.
static void loadIconResources() {
    Q_INIT_RESOURCE(Zefrun);
}

QIcon ProgramIcon() {
    loadIconResources();
    return QIcon::fromTheme(kApplicationId, QIcon(":/icons/zefrun.svg"));
}
