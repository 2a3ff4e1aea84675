// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An X server (Xvfb) for a test's programs to show their windows on.
#include <QProcess>
#include <QStandardPaths>
#include <QString>

// An X server of its own, with no window manager; its display number as the server chose it.
class VirtualDisplay {
public:
    static constexpr int kBoundMs = 30000;

    VirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return;
        // -noreset: an X server that resets when its last client leaves refuses the
        // connections of the next one meanwhile, and a test starts programs one after another.
        server_.start(xvfb,
                      {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
        while (server_.waitForReadyRead(kBoundMs) && !server_.canReadLine()) {
        }
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) name_ = ":" + QString::fromLatin1(number);
    }
    ~VirtualDisplay() {
        server_.terminate();
        if (!server_.waitForFinished(kBoundMs)) server_.kill();
    }
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};
