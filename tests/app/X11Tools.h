// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// X11 tools run against a test's display: xdotool types as a user does and finds windows
// by their titles, xprop reads their properties (packages xdotool, x11-utils).
#include "WaitUntil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace xtools {

inline constexpr int kToolBoundMs = 30000;

// The tool's standard output, trimmed; empty when it did not finish in time.
inline QString runTool(const QString& display, const QString& tool, const QStringList& args,
                       int* exitCode = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    process.setProcessEnvironment(env);
    process.start(tool, args);
    const bool finished = process.waitForFinished(kToolBoundMs);
    if (exitCode)
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return finished ? QString::fromLatin1(process.readAllStandardOutput()).trimmed() : QString();
}

// Keys for the display, as a user types them.
inline void typeKeys(const QString& display, const QStringList& args) {
    int exitCode = -1;
    runTool(display, "xdotool", args, &exitCode);
    ASSERT_EQ(exitCode, 0) << "xdotool (package xdotool): " << args.join(' ').toStdString();
}

// The id of the first shown window whose title matches the regular expression, once one
// does within boundMs; empty when none did.
inline QString shownWindow(const QString& display, const QString& title, int boundMs = kToolBoundMs) {
    QString id;
    waitUntil(
        [&] {
            id =
                runTool(display, "xdotool", {"search", "--onlyvisible", "--name", title}).section('\n', 0, 0);
            return !id.isEmpty();
        },
        boundMs);
    return id;
}

} // namespace xtools
