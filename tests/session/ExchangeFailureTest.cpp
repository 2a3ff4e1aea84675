// SPDX-License-Identifier: GPL-3.0-or-later
// Failures once connected: a failing command, a socket error, a failing or silent
// logoff, and logoff or a second command while a command still waits.
#include "SessionFixture.h"

// Breaks an exchange in different ways on a session that SetUp has already logged in, then checks
// the pane, the dialogs and the buttons. The scripted server supplies the failure, by an error
// reply, silence or a delay, and its onLine hook lets a test act at the moment a command arrives.
// Since typeCommand and click return only when their exchange is over, such an action has to be
// put into the event loop beforehand.
class ExchangeFailure : public SessionTest {
protected:
    void SetUp() override {
        pointAtServer();
        click(h->bbLogin);
        ASSERT_EQ(state(), "ONLINE");
    }
};

TEST_F(ExchangeFailure, FailingCommandShowsFailureThenTheReplysFirstLine) {
    // The server finds this reply by the start of the line; the arguments that follow "SITE NUKE"
    // do not matter.
    server.on("SITE NUKE", {"550-Not allowed\r\n550 Command failed.\r\n"});
    typeCommand("NUKE old.release 3 bad");
    EXPECT_EQ(memo().mid(kLoginLines.size()),
              (QStringList{"SITE NUKE old.release 3 bad", "550-Not allowed", "550 Command failed."}));
    ASSERT_EQ(h.dialogs().shown().size(), 2u);
    EXPECT_EQ(h.dialogs().shown()[0].kind, ShownDialog::Message);
    EXPECT_EQ(h.dialogs().shown()[0].text, "Failure");
    EXPECT_EQ(h.dialogs().shown()[1].kind, ShownDialog::Error);
    EXPECT_EQ(h.dialogs().shown()[1].text, "550-Not allowed.");
    EXPECT_EQ(state(), "ONLINE");
}

TEST_F(ExchangeFailure, TheErrorBoxShowsTheReplyWholeNulBytesAndAll) {
    // The length is passed because a string made from the literal alone would end at its first
    // NUL.
    server.on("SITE NUL", {std::string("550 nul\0here\r\n", 15)});
    typeCommand("NUL");
    EXPECT_EQ(h.dialogs().errors(), QStringList{QString("550 nul") + QChar(0) + "here."});
}

TEST_F(ExchangeFailure, SocketErrorShowsTheErrorBoxWithoutItsNumber) {
    // Calling the handler directly needs no broken socket; neither the number nor the text given
    // here reaches the box.
    h->FTP->OnError(104, "Connection reset by peer");
    EXPECT_EQ(h.dialogs().messages(), QStringList{"ERROR"});
    EXPECT_TRUE(h.dialogs().errors().isEmpty());
}

TEST_F(ExchangeFailure, FailingLogoffClosesAnyway) {
    server.on("QUIT", {"500 QUIT not understood.\r\n"});
    click(h->bbLogoff);
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_EQ(h.dialogs().errors(), QStringList{"500 QUIT not understood."});
    EXPECT_FALSE(h->bbLogoff->isEnabled());
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_FALSE(hourglass());
}

TEST_F(ExchangeFailure, UnansweredQuitEndsTheLogoffAfterTheTimeOut) {
    // An empty reply means the server takes the line and stays silent, so only the time-out can
    // end the wait.
    server.on("QUIT", {""});
    h->FTP->TimeOut = 300;
    click(h->bbLogoff);
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_EQ(memo().last(), "QUIT");
    EXPECT_TRUE(h.dialogs().shown().empty());
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_FALSE(hourglass());
    // The server learns of the close through its own events, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }));
}

TEST_F(ExchangeFailure, LogoffWhileACommandWaitsSaysGoodbyeAndCallsThatCommandOff) {
    server.on("SITE HANG", {""});
    server.onLine = [&](const std::string& line) {
        // The timer lets the click run inside the wait of typeCommand("HANG"), not inside the
        // server's own handler.
        if (line == "SITE HANG") QTimer::singleShot(0, [&] { click(h->bbLogoff); });
    };
    typeCommand("HANG");
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_EQ(server.received().back(), "QUIT");
    EXPECT_EQ(memo().mid(kLoginLines.size()), QStringList{"SITE HANG"} + kLogoffLines);
    EXPECT_TRUE(h.dialogs().shown().empty());
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_FALSE(hourglass());
}

TEST_F(ExchangeFailure, CommandIssuedWhileAnotherWaitsGoesOutAfterIt) {
    server.on("SITE ONE", {"200 one\r\n", 50});
    server.onLine = [&](const std::string& line) {
        if (line != "SITE ONE") return;
        QTimer::singleShot(0, [&] {
            // The box still holds the first command, and the second would be typed onto it.
            h->CommandText->setEditText("");
            typeCommand("TWO");
        });
    };
    typeCommand("ONE");
    // Six lines are two for ONE, the command and its reply, and four for TWO.
    ASSERT_TRUE(waitUntil([&] { return memo().size() == kLoginLines.size() + 6; }));
    EXPECT_EQ(memo().mid(kLoginLines.size()), (QStringList{"SITE ONE", "200 one", "SITE TWO", "200- SITE TWO",
                                                           "200-", "200 Command Successful."}));
    EXPECT_TRUE(h.dialogs().shown().empty());
}
