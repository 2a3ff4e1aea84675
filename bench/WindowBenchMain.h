// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main of a benchmark of the window: on a display of its own with a window manager
// where one can be had (XSession), else on the platform asked for, offscreen unless told;
// with a store of its own that is thrown away afterwards. The platform is in the report.
#include "XSession.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bench {

inline int runWindowBenchmarks(int argc, char** argv) {
    XSession display;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("ZEFRUN_REGISTRY", store.filePath("registry.db").toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::AddCustomContext("platform", display.platform());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
