// SPDX-License-Identifier: GPL-3.0-or-later
// The built program itself, started as a user starts it (its main, its splash), on each
// platform plugin it runs on, kept up past the splash, then closed the way a desktop
// session closes a program.
#include "RunningProgram.h"
#include "ScriptedFtpServer.h"
#include "ScriptedSite.h"
#include "TempStore.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"
#include "X11Tools.h"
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

void expectEndedByItsOwnClose(const QProcess& program) {
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // The window's settings are saved on the way out.
    EXPECT_FALSE(TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain").empty());
}

using xtools::typeKeys;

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
        RunningProgram program(run.platform, run.display);
        ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
        EXPECT_FALSE(program.process.waitForFinished(kPastTheSplashMs))
            << (program.process.exitStatus() == QProcess::CrashExit ? "crashed, signal "
                                                                    : "ended, exit code ")
            << program.process.exitCode();
        if (program.process.state() != QProcess::Running) continue;
        ASSERT_TRUE(program.closeWithin(kBoundMs));
        expectEndedByItsOwnClose(program.process);
    }
}

// The start-up benchmark's marks: each window's first paint on the display, the splash's
// before the main window's, and nothing written unless asked for.
TEST(Program, NotesTheSplashsFirstPaintThenTheMainWindowsOnlyWhenAsked) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        TempStore store;
        if (asked) qputenv("ZEFRUN_MARK_FIRST_PAINT", "1");
        RunningProgram program("xcb", x11.name(), QProcess::SeparateChannels);
        qunsetenv("ZEFRUN_MARK_FIRST_PAINT");
        ASSERT_FALSE(xtools::shownWindow(x11.name(), "^Zefrun v2.0 by Kolvenbra$").isEmpty());
        QByteArray errors;
        const auto markAt = [&](const char* name) {
            const QByteArray mark = QByteArray("first paint ") + name + " ";
            const qsizetype at = errors.indexOf(mark);
            return at < 0 ? -1 : errors.mid(at + mark.size()).split('\n').value(0).toLongLong();
        };
        waitUntil(
            [&] {
                errors += program.process.readAllStandardError();
                return markAt("main") > 0 || !asked;
            },
            kBoundMs);
        ASSERT_TRUE(program.closeWithin(kBoundMs));
        errors += program.process.readAllStandardError();
        if (!asked) {
            EXPECT_FALSE(errors.contains("first paint")) << errors.constData();
            continue;
        }
        EXPECT_GT(markAt("splash"), 0) << errors.constData();
        EXPECT_LT(markAt("splash"), markAt("main")) << errors.constData();
    }
}

// The typed reply benchmark's marks: each key the window is handed, and each paint of the
// output pane with the lines it then holds and the last of them; nothing unless asked for.
TEST(Program, NotesThePanesPaintsAndTheKeysItIsHandedOnlyWhenAsked) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    for (const bool asked : {true, false}) {
        SCOPED_TRACE(asked ? "asked" : "not asked");
        TempStore store;
        ScriptedFtpServer server;
        SaveScriptedSite("A", server);
        if (asked) qputenv("ZEFRUN_MARK_PANE", "1");
        RunningProgram program("xcb", x11.name(), QProcess::SeparateChannels);
        qunsetenv("ZEFRUN_MARK_PANE");
        ASSERT_FALSE(xtools::shownWindow(x11.name(), "^Zefrun v2.0 by Kolvenbra$").isEmpty());
        // The site picked by its name, then LOGiN, four back from SiteName in the Tab order.
        typeKeys(x11.name(), {"key", "alt+n"});
        typeKeys(x11.name(), {"type", "A"});
        typeKeys(x11.name(), {"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
        ASSERT_TRUE(waitUntil([&] { return server.hasReceived("PASS "); }, kBoundMs));
        // The greeting, USER, its reply, PASS and the three lines of its reply.
        const QByteArray loggedIn = "7 230 User logged in.\n";
        QByteArray errors;
        waitUntil(
            [&] {
                errors += program.process.readAllStandardError();
                return errors.contains(loggedIn) || !asked;
            },
            kBoundMs);
        ASSERT_TRUE(program.closeWithin(kBoundMs));
        errors += program.process.readAllStandardError();
        if (!asked) {
            EXPECT_FALSE(errors.contains("pane ")) << errors.constData();
            continue;
        }
        const auto marks = [&](const QByteArray& kind) {
            QList<QByteArray> found;
            for (const QByteArray& line : errors.split('\n'))
                if (line.startsWith("pane " + kind + " ")) found.append(line.mid(kind.size() + 6));
            return found;
        };
        // At least A, the four Tab presses and space (their modifiers' presses come too).
        EXPECT_GE(marks("key").size(), 6) << errors.constData();
        for (const QByteArray& key : marks("key"))
            EXPECT_GT(key.toLongLong(), 0) << key.constData();
        ASSERT_FALSE(marks("paint").isEmpty()) << errors.constData();
        EXPECT_GT(marks("paint").back().split(' ').value(0).toLongLong(), 0);
        EXPECT_TRUE(errors.contains(loggedIn)) << errors.constData();
    }
}

TEST(Program, ClosedWhileItAwaitsASilentServerItEndsAtOnce) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    // Well below the 60 s the greeting is awaited at most, and a command's reply has no
    // limit at all: only the close can have ended these waits in time. How fast it does
    // is bench/close_exit.py's to measure.
    const int kEndsAtOnceMs = 10000;
    const struct {
        const char* name;
        ScriptedFtpServer::Reply greeting;
        const char* command; // typed on the Output page once logged in; none: the login waits
        const char* waitsFor;
    } cases[] = {
        {"silent after accept", {""}, nullptr, nullptr},
        {"greeting stops halfway", {"220- first half\r\n"}, nullptr, nullptr},
        {"reply stops halfway", {"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n"}, "HALF", "SITE HALF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempStore store;
        ScriptedFtpServer server;
        server.setGreeting(c.greeting);
        server.on("SITE HALF", {"200- first half\r\n"});
        SaveScriptedSite("A", server, nullptr);
        RunningProgram program("xcb", x11.name());
        ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
        ASSERT_FALSE(program.process.waitForFinished(kPastTheSplashMs));
        // NEW, the site's name, then LOGiN: first in the tab order, four back from SiteName.
        typeKeys(x11.name(), {"key", "alt+n"});
        typeKeys(x11.name(), {"type", "A"});
        typeKeys(x11.name(), {"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
        if (c.command) {
            ASSERT_TRUE(waitUntil([&] { return server.hasReceived("PASS "); }, kBoundMs));
            typeKeys(x11.name(), {"type", c.command});
            typeKeys(x11.name(), {"key", "Return"});
            ASSERT_TRUE(waitUntil([&] { return server.hasReceived(c.waitsFor); }, kBoundMs));
        } else {
            ASSERT_TRUE(waitUntil([&] { return server.clientConnected(); }, kBoundMs));
        }
        EXPECT_TRUE(program.closeWithin(kEndsAtOnceMs));
        expectEndedByItsOwnClose(program.process);
        EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }));
    }
}

TEST(Program, TheKeyboardAloneReachesTheBarsCommandsAndGoToCommand) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    TempStore store;
    ScriptedFtpServer server;
    SaveScriptedSite("A", server);
    RunningProgram program("xcb", x11.name());
    ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
    ASSERT_FALSE(xtools::shownWindow(x11.name(), "^Zefrun v2.0 by Kolvenbra$").isEmpty());
    // The site picked by its name, then LOGiN, four back from SiteName in the Tab order.
    typeKeys(x11.name(), {"key", "alt+n"});
    typeKeys(x11.name(), {"type", "A"});
    typeKeys(x11.name(), {"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return server.hasReceived("PASS "); }, kBoundMs));
    // Logged in, the command line has the focus: the pane, then the bar, are the next Tab
    // stops. Down over the open group's two items to "User Management", opened with Enter;
    // "Kick User" is its seventh item.
    typeKeys(x11.name(), {"key", "Tab", "Tab", "Down", "Down", "Down", "Return"});
    typeKeys(x11.name(), {"key", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Return"});
    ASSERT_FALSE(xtools::shownWindow(x11.name(), "^Kick User$").isEmpty()) << "no prompt";
    typeKeys(x11.name(), {"type", "name"});
    typeKeys(x11.name(), {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return server.hasReceived("SITE KICK name"); }, kBoundMs));
    ASSERT_TRUE(waitUntil([&] { return xtools::shownWindow(x11.name(), "^Kick User$", 0).isEmpty(); }));
    // No window manager gives the focus back to the window when the prompt closes, as a
    // desktop's does: the test does it.
    typeKeys(x11.name(), {"search", "--name", "^Zefrun v2.0 by Kolvenbra$", "windowfocus", "--sync"});
    typeKeys(x11.name(), {"key", "ctrl+k"});
    ASSERT_FALSE(xtools::shownWindow(x11.name(), "^Go to Command$").isEmpty());
    typeKeys(x11.name(), {"type", "who"});
    typeKeys(x11.name(), {"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return server.hasReceived("SITE WHO"); }, kBoundMs));
    ASSERT_TRUE(program.closeWithin(kBoundMs));
}
