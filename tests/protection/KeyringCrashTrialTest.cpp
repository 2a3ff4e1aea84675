// SPDX-License-Identifier: GPL-3.0-or-later
// A kill during a key change into the desktop keyring leaves no keyring item behind for
// good: zefrun-reg protect keyring is killed with SIGKILL at random moments, then one
// protect runs to its end, and the keyring holds the store's one item, no other.
#include "ProtectionFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <chrono>
#include <random>
#include <thread>

namespace {

constexpr int kTrials = 100;

// The program's items in the keyring, as the Secret Service lists them.
int keyringItems() {
    const ProgramResult search = runProgram(
        "/usr/bin/dbus-send",
        {"--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets",
         "org.freedesktop.Secret.Service.SearchItems", "dict:string:string:server,Zefrun saved-site key"});
    EXPECT_EQ(search.exitCode, 0) << search.err;
    int items = 0;
    for (size_t at = 0; (at = search.out.find("object path \"/org/freedesktop/secrets/collection/", at)) !=
                        std::string::npos;
         ++at)
        ++items;
    return items;
}

} // namespace

using KeyringCrashTrial = ProtectionTest;

TEST_F(KeyringCrashTrial, AKillDuringProtectLeavesNoItemAfterTheNextProtect) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    saveSite("beta", "eve", "an0ther-s3cret-beta");
    QElapsedTimer whole;
    whole.start();
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const qint64 spanUs = std::max<qint64>(whole.nsecsElapsed() / 1000, 1000);
    ASSERT_EQ(keyringItems(), 1);

    std::mt19937 random(20270105);
    std::uniform_int_distribution<qint64> moment(0, spanUs);
    int killed = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        QProcess protect;
        protect.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        protect.start(ZEFRUN_REG_BINARY, {"protect", "keyring"});
        ASSERT_TRUE(protect.waitForStarted());
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random))); // the kill moment
        killed += protect.state() == QProcess::Running;
        protect.kill();
        ASSERT_TRUE(protect.waitForFinished());
    }
    EXPECT_GT(killed, kTrials / 2);
    ASSERT_NE(stored("Kolvenbra\\Options", "Protection"), "<missing>");

    const ProgramResult next = reg({"protect", "keyring"});
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(keyringItems(), 1);
    EXPECT_EQ(stored("Kolvenbra\\Options", "KeyringItemsLeft"), "<missing>");
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}
