// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built zefrun started as a user starts it, on a platform plugin (and display), with
// a home of its own; the store is the test's TempStore, which the environment names.
#include "WaitUntil.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

class RunningProgram {
public:
    static constexpr int kBoundMs = 30000;

    // errors: SeparateChannels to read what the program writes on standard error.
    RunningProgram(const char* platform, const QString& display,
                   QProcess::ProcessChannelMode errors = QProcess::ForwardedErrorChannel) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", platform);
        if (!display.isEmpty()) env.insert("DISPLAY", display);
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home_.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(errors);
        process.start(ZEFRUN_BINARY, {});
    }
    ~RunningProgram() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(kBoundMs);
    }
    // SIGTERM, as a session that ends sends it; true once the program has ended by itself
    // within timeoutMs, events of this test (its server) going on meanwhile.
    bool closeWithin(int timeoutMs) {
        process.terminate();
        return waitUntil([this] { return process.state() == QProcess::NotRunning; }, timeoutMs);
    }

    QProcess process;

private:
    QTemporaryDir home_;
};
