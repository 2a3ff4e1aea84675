// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main of a benchmark of the window: headless unless told otherwise, with a store of
// its own that is thrown away afterwards.
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace bench {

inline int runWindowBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("ZEFRUN_REGISTRY", store.filePath("registry.db").toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace bench
