// SPDX-License-Identifier: GPL-3.0-or-later
// The built program itself, started as a user starts it (its main, its splash), on each
// platform plugin it runs on, kept up past the splash, then closed the way a desktop
// session closes a program.
#include "TempStore.h"
#include "platform/registry/RegIniFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The splash stays 2000 ms after the window first shows; the program is watched well past
// that. Nothing of it can be seen from another process offscreen, so this is a fixed span.
const int kPastTheSplashMs = 4500;
const int kBoundMs = 30000;

// An X server of its own, with no window manager; its display number as the server chose it.
class VirtualDisplay {
public:
    VirtualDisplay() {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty()) return;
        server_.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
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

} // namespace

TEST(Program, StartsPastItsSplashAndEndsCleanlyWhenClosed) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    const struct {
        const char* platform;
        QString display;
    } runs[] = {{"offscreen", QString()}, {"xcb", x11.name()}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.platform);
        TempStore store;
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", run.platform);
        if (!run.display.isEmpty()) env.insert("DISPLAY", run.display);
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home.path());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(ZEFRUN_BINARY, {});
        ASSERT_TRUE(program.waitForStarted(kBoundMs));
        EXPECT_FALSE(program.waitForFinished(kPastTheSplashMs))
            << (program.exitStatus() == QProcess::CrashExit ? "crashed, signal " : "ended, exit code ")
            << program.exitCode();
        if (program.state() != QProcess::Running) continue;
        program.terminate(); // SIGTERM, as a session that ends sends it
        ASSERT_TRUE(program.waitForFinished(kBoundMs));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        // Ended by its own close: the window's settings were saved on the way out.
        EXPECT_FALSE(TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain").empty());
    }
}
