// SPDX-License-Identifier: GPL-3.0-or-later
// The built program on an X server of the test's own with a window manager (openbox):
// logged in from the keyboard, a command typed whose reply takes its time, and another
// window made the active one meanwhile; the reply ends, then the server drops the
// connection: the notification service on the test's bus hears of both, and the window
// asks for attention (_NET_WM_STATE_DEMANDS_ATTENTION).
#include "../app/RunningProgram.h"
#include "../app/ScriptedSite.h"
#include "../app/VirtualDisplay.h"
#include "../app/X11Tools.h"
#include "NotificationService.h"
#include "ScriptedFtpServer.h"
#include "StateHome.h"
#include "TempStore.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QDBusConnection>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

const int kBoundMs = 30000;
const char* const kWindowTitle = "^Zefrun v2.0 by Kolvenbra$";
using xtools::runTool;
using xtools::typeKeys;

// A window manager on the display, and a window of another program that can take the
// activation.
class Desktop {
public:
    explicit Desktop(const QString& display) : display_(display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        for (QProcess* p : {&manager_, &other_})
            p->setProcessEnvironment(env);
        manager_.start("openbox", {"--sm-disable"});
        managed_ =
            manager_.waitForStarted() && waitUntil([&] {
                return runTool(display, "xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            });
        other_.start("xmessage", {"-title", "Other", "another program's window"});
    }
    ~Desktop() {
        for (QProcess* p : {&other_, &manager_}) {
            p->kill();
            p->waitForFinished(kBoundMs);
        }
    }
    bool managed() const { return managed_; }
    // Makes the other program's window the active one.
    void lookAway() {
        ASSERT_FALSE(xtools::shownWindow(display_, "^Other$").isEmpty())
            << "xmessage (x11-utils) did not show";
        typeKeys(display_, {"search", "--name", "^Other$", "windowactivate", "--sync"});
    }

private:
    QString display_;
    QProcess manager_, other_;
    bool managed_ = false;
};

} // namespace

TEST(DesktopNoticeProgram, OutOfSightALongReplyAndADropBringNotificationsAndTheUrgencyHint) {
    if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "no openbox";
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "no session bus of the test's own";
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    Desktop desktop(x11.name());
    ASSERT_TRUE(desktop.managed()) << "openbox did not start";
    TempStore store;
    StateHome home;
    ScriptedFtpServer server;
    SaveScriptedSite("A", server);
    // One second is the notice time here.
    TRegIniFile(StoreLayout::kProgramKey)
        .WriteString(StoreLayout::kOptionsKey, StoreLayout::kNoticeSecondsValue, "1");
    server.on("SITE SLOW", {"200 Slow but done.\r\n", 2500});
    NotificationService service;
    ASSERT_TRUE(service.started());
    RunningProgram program("xcb", x11.name());
    ASSERT_TRUE(program.process.waitForStarted(kBoundMs));
    const QString window = xtools::shownWindow(x11.name(), kWindowTitle);
    ASSERT_FALSE(window.isEmpty());
    typeKeys(x11.name(), {"search", "--name", kWindowTitle, "windowactivate", "--sync"});
    typeKeys(x11.name(), {"key", "alt+n"});
    typeKeys(x11.name(), {"type", "A"});
    typeKeys(x11.name(), {"key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"});
    ASSERT_TRUE(waitUntil([&] { return server.hasReceived("PASS "); }, kBoundMs));
    ASSERT_TRUE(waitUntil([&] { return server.clientConnected(); }, kBoundMs));

    // A command whose reply takes its time; meanwhile another window comes to the front.
    typeKeys(x11.name(), {"type", "SLOW"});
    typeKeys(x11.name(), {"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return server.hasReceived("SITE SLOW"); }, kBoundMs));
    desktop.lookAway();
    const Notice slow{"A", "200 Slow but done."}, dropped{"A", "The connection closed without LOGOFF"};
    EXPECT_TRUE(waitUntil([&] { return !service.notices().empty(); }, kBoundMs));
    server.closeClient();
    EXPECT_TRUE(waitUntil([&] { return service.notices().size() >= 2; }, kBoundMs));
    EXPECT_EQ(service.notices(), (std::vector<Notice>{slow, dropped}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return runTool(x11.name(), "xprop", {"-id", window, "_NET_WM_STATE"})
                .contains("_NET_WM_STATE_DEMANDS_ATTENTION");
        },
        kBoundMs))
        << runTool(x11.name(), "xprop", {"-id", window, "_NET_WM_STATE"}).toStdString();
    ASSERT_TRUE(program.closeWithin(kBoundMs));
}
