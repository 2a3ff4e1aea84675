// SPDX-License-Identifier: GPL-3.0-or-later
// The program through the real accessibility bus (AT-SPI, packages at-spi2-core and
// python3-pyatspi) in a D-Bus session of its own: started with --site, its fields read,
// logged in, a bar group opened and an item pressed through their actions, the output pane
// read and its first line selected with the keys, no control without a name, and no
// password ever on the bus (tests/app/atspi_probe.py does the reading).
#include "QtPrinting.h"
#include "ScriptedFtpServer.h"
#include "ScriptedSite.h"
#include "TempStore.h"
#include "VirtualDisplay.h"
#include "WaitUntil.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const int kBoundMs = 120000;

// tests/app/atspi_probe.py in a D-Bus session of its own, running the program with args on
// the display; the probe's standard output gathers in out.
class Probe {
public:
    Probe(const QString& display, const QStringList& args, const QStringList& probeArgs = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "XAUTHORITY", "AT_SPI_BUS_ADDRESS"})
            env.remove(name);
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", home_.path());
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("dbus-run-session",
                      QStringList{"--", "/usr/bin/python3", ZEFRUN_SOURCE_DIR "/tests/app/atspi_probe.py"} +
                          probeArgs + QStringList{ZEFRUN_BINARY} + args);
    }
    ~Probe() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(kBoundMs);
    }
    // True once the probe has written text, or has ended.
    bool waitFor(const char* text) {
        return waitUntil(
            [&] {
                out += process.readAllStandardOutput();
                return out.contains(text) || process.state() == QProcess::NotRunning;
            },
            kBoundMs);
    }
    bool waitForEnd() {
        const bool ended = waitUntil(
            [&] {
                out += process.readAllStandardOutput();
                return process.state() == QProcess::NotRunning;
            },
            kBoundMs);
        out += process.readAllStandardOutput();
        return ended;
    }

    QProcess process;
    QByteArray out;

private:
    QTemporaryDir home_;
};

} // namespace

TEST(AtSpiBus, AnUnknownSiteIsToldInTheStatusBar) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    TempStore store;
    Probe probe(x11.name(), {"--site", "Nobody"});
    ASSERT_TRUE(probe.waitFor("STATUS")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("LOADED host= login= offline=True")) << probe.out.toStdString();
    EXPECT_TRUE(probe.out.contains("STATUS Offline |  | Unknown site \"Nobody\"")) << probe.out.toStdString();
    probe.process.write("stop\n");
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_EQ(probe.process.exitCode(), 0) << probe.out.toStdString();
}

TEST(AtSpiBus, AScreenReaderReadsAndDrivesTheWindow) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    TempStore store;
    ScriptedFtpServer server;
    // A long reply, all at once, as a big SITE WHO comes: its lines are announced in a few
    // insertions.
    std::string who;
    for (int i = 0; i < 3000; ++i)
        who += "200- | user" + std::to_string(i) + " | Friends | idle |\r\n";
    server.on("SITE WHO", {who + "200- | bob | SiteOP | idle |\r\n200-\r\n200 Command Successful.\r\n"});
    SaveScriptedSite("Staff", server);
    // "staff": a pick by name finds the saved site whatever the letter case.
    Probe probe(x11.name(), {"--site", "staff"});
    ASSERT_TRUE(probe.waitFor("STATUS")) << probe.out.toStdString();
    const QByteArray& out = probe.out;
    // Picked as from the list: the fields hold the site, and nothing has logged in.
    EXPECT_TRUE(out.contains("LOADED host=127.0.0.1 login=bob offline=True")) << out.toStdString();
    EXPECT_TRUE(out.contains("STATUS Offline |  | \n")) << out.toStdString();
    EXPECT_EQ(server.connections(), 0);
    probe.process.write("go\n");
    ASSERT_TRUE(probe.waitForEnd());
    EXPECT_EQ(probe.process.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    // LOGiN logged in with the connection --site loaded; the bar's item sent its command.
    EXPECT_TRUE(server.hasReceived("USER bob"));
    EXPECT_TRUE(server.hasReceived("SITE WHO"));
    EXPECT_TRUE(out.contains("PANE ") && out.contains("| bob | SiteOP | idle |")) << out.toStdString();
    EXPECT_TRUE(out.contains("ANNOUNCED ")) << out.toStdString();
    // Ctrl+Home, Shift+End: the first line selected, the caret's moves and the selection told.
    EXPECT_TRUE(out.contains("SELECTED '220 zefrun-site (glFTPd 2.x Linux+TLS) ready.'"))
        << out.toStdString();
}

TEST(AtSpiBus, NoPasswordTypedSavedPickedOrSentReachesTheBus) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    TempStore store;
    ScriptedFtpServer server;
    SaveScriptedSite("Staff", server);
    const char* secret = "Typed4Secret";
    Probe probe(x11.name(), {"--site", "Staff"}, {"--secret", secret});
    ASSERT_TRUE(probe.waitFor("STATUS")) << probe.out.toStdString();
    probe.process.write("secrets\n");
    ASSERT_TRUE(probe.waitForEnd());
    const QByteArray& out = probe.out;
    EXPECT_EQ(probe.process.exitCode(), 0) << out.toStdString();
    EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    // Typed, saved and picked again, it was sent: the events were heard while it moved.
    EXPECT_TRUE(server.hasReceived(std::string("PASS ") + secret));
    EXPECT_TRUE(out.contains("HEARD ")) << out.toStdString();
    EXPECT_TRUE(out.contains("PASSWORD ''")) << out.toStdString();
    EXPECT_FALSE(out.contains("ECHOES 0")) << out.toStdString();
}

TEST(AtSpiBus, OrcaSpeaksTheSummaryOfAReply) {
    VirtualDisplay x11;
    ASSERT_FALSE(x11.name().isEmpty()) << "Xvfb (package xvfb) did not start";
    TempStore store;
    ScriptedFtpServer server;
    server.on("SITE WHO", {"200- | bob | SiteOP | idle |\r\n200-\r\n200 Command Successful.\r\n"});
    SaveScriptedSite("Staff", server);
    QTemporaryDir orca;
    Probe probe(x11.name(), {"--site", "Staff"}, {"--orca", orca.filePath("speech.log")});
    ASSERT_TRUE(probe.waitFor("STATUS") || probe.out.contains("NO ORCA")) << probe.out.toStdString();
    if (probe.out.contains("NO ORCA"))
        GTEST_SKIP() << "Orca (package orca) did not start: " << probe.out.toStdString();
    probe.process.write("go\n");
    ASSERT_TRUE(probe.waitForEnd());
    const QByteArray& out = probe.out;
    EXPECT_FALSE(out.contains("FAIL")) << out.toStdString();
    EXPECT_TRUE(out.contains("SPOKEN SPEECH OUTPUT: 'SITE WHO: 200 Command Successful., 3 lines"))
        << out.toStdString();
}
