// SPDX-License-Identifier: GPL-3.0-or-later
// The keep-alive: the check box switches Timer1, and a tick sends "NOOP" only while
// connected and no exchange is under way.
#include "SessionFixture.h"

using KeepAlive = SessionTest;

TEST_F(KeepAlive, CheckBoxSwitchesTheTimerConnectedOrNot) {
    QTest::mouseClick(h->NOOP, Qt::LeftButton);
    ASSERT_TRUE(h->NOOP->isChecked());
    EXPECT_TRUE(h->Timer1->isActive());
    EXPECT_EQ(h->Timer1->interval(), 60000);
    // Offline a tick sends nothing at all.
    tick();
    EXPECT_EQ(server.connections(), 0);
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_TRUE(h.dialogs().shown().empty());
    QTest::mouseClick(h->NOOP, Qt::LeftButton);
    EXPECT_FALSE(h->Timer1->isActive());
}

TEST_F(KeepAlive, TicksSendNoopWhileConnectedAndStopWithTheSession) {
    pointAtServer();
    QTest::mouseClick(h->NOOP, Qt::LeftButton);
    h->Timer1->stop(); // so the login is what starts it again
    click(h->bbLogin);
    EXPECT_TRUE(h->Timer1->isActive());
    tick();
    EXPECT_EQ(server.received().back(), "NOOP");
    EXPECT_EQ(memo().mid(kLoginLines.size()), (QStringList{"NOOP", "200 NOOP command successful."}));
    click(h->bbLogoff);
    EXPECT_FALSE(h->Timer1->isActive());
}

TEST_F(KeepAlive, UncheckedLoginLeavesTheTimerOff) {
    pointAtServer();
    click(h->bbLogin);
    EXPECT_FALSE(h->Timer1->isActive());
}

TEST_F(KeepAlive, TickDuringAnExchangeSendsNothing) {
    pointAtServer();
    QTest::mouseClick(h->NOOP, Qt::LeftButton);
    click(h->bbLogin);
    server.on("SITE SLOW", {"200 slow\r\n", 30});
    bool busyAtTick = false;
    server.onLine = [&](const std::string& line) {
        if (line != "SITE SLOW") return;
        QTimer::singleShot(0, [&] {
            busyAtTick = h->FTP->Busy();
            tick();
        });
    };
    typeCommand("SLOW");
    EXPECT_TRUE(busyAtTick);
    EXPECT_FALSE(server.hasReceived("NOOP"));
    EXPECT_EQ(memo().mid(kLoginLines.size()), (QStringList{"SITE SLOW", "200 slow"}));
    tick();
    EXPECT_TRUE(server.hasReceived("NOOP"));
}
