// SPDX-License-Identifier: GPL-3.0-or-later
#include "TempStore.h"

TempStore::TempStore() : path_(dir_.filePath("registry.db")), previous_(qgetenv("ZEFRUN_REGISTRY")) {
    qputenv("ZEFRUN_REGISTRY", path_.toLocal8Bit());
}

TempStore::~TempStore() {
    // An empty earlier value is taken as unset, so a variable that was set but empty ends up
    // removed.
    if (previous_.isEmpty())
        qunsetenv("ZEFRUN_REGISTRY");
    else
        qputenv("ZEFRUN_REGISTRY", previous_);
}
