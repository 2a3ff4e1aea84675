// SPDX-License-Identifier: GPL-3.0-or-later
// Logging in and off through the window: what the pane, the panels, the title, the
// pages and the buttons show, from the buttons and from the bar.
#include "SessionFixture.h"
#include "core/sites/StatusLine.h"
#include "platform/ftp/StatusLines.h"

using LoginLogoff = SessionTest;

// Logs in and off through the buttons and the bar and checks pane, panels, title, page and buttons
// after each step. The click helpers return once the exchange is over, so states in between are
// caught by hooks: server.onLine while the login runs, and a wrapped OnStatusLines while the
// logoff does. Further tests cover a late greeting, a site name changed during login, a login on
// top of a session, and a close by the server. The last one feeds status text straight to the
// window without any connection.
TEST_F(LoginLogoff, LoginThenLogoffShowEveryStep) {
    pointAtServer("glftpd");
    // The defaults are the opposite of what is expected during a login, so the checks fail if the
    // hook below never fills them in.
    struct {
        QString message, state;
        bool hourglass = false, outputPage = true;
    } duringLogin;
    // USER reaches the server after the connection is up but before the login is accepted, which
    // makes it a moment in the middle of the login.
    server.onLine = [&](const std::string& line) {
        if (line != "USER admin") return;
        duringLogin = {message(), state(), hourglass(), onOutputPage()};
    };
    click(h->bbLogin);
    EXPECT_EQ(duringLogin.message, "Connecting to glftpd...");
    EXPECT_EQ(duringLogin.state, "OFFLINE");
    EXPECT_TRUE(duringLogin.hourglass);
    EXPECT_FALSE(duringLogin.outputPage);

    EXPECT_EQ(memo(), kLoginLines);
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(onOutputPage());
    EXPECT_FALSE(h->bbLogin->isEnabled());
    EXPECT_TRUE(h->bbLogoff->isEnabled());
    EXPECT_EQ(ApplicationTitle(), "glftpd ADMiN by Kolvenbra");
    EXPECT_EQ(h->windowIconText(), "glftpd ADMiN by Kolvenbra");
    EXPECT_FALSE(hourglass());

    // The bare "221" says "Done..." until the close empties the panel again.
    QStringList messagesAfterGoodbye;
    // The window's own handler is kept and called first, so message() is read after the window has
    // reacted to the lines. Without that call the pane would show none of the logoff.
    auto shown = h->FTP->OnStatusLines;
    h->FTP->OnStatusLines = [&](const TStatusLines& lines) {
        shown(lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (IsBareGoodbye(TrimStatus(lines[i]))) messagesAfterGoodbye << message();
    };
    click(h->bbLogoff);
    EXPECT_EQ(messagesAfterGoodbye, QStringList{"Done..."});
    EXPECT_EQ(memo(), kLoginLines + kLogoffLines);
    EXPECT_EQ(server.received().back(), "QUIT");
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(h->bbLogoff->isEnabled());
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_TRUE(onOutputPage());
    EXPECT_FALSE(hourglass());
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(LoginLogoff, BarItemsLogInAndOffAndTheLogoffItemShortensTheTimeOut) {
    pointAtServer("glftpd");
    clickBar("LOGiN");
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_EQ(memo(), kLoginLines);
    // Checked before the logoff, so the drop from 20000 to 3000 can be put down to the LOGOFF item
    // alone.
    EXPECT_EQ(h->FTP->TimeOut, 20000);
    clickBar("LOGOFF");
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_EQ(memo(), kLoginLines + kLogoffLines);
    EXPECT_EQ(h->FTP->TimeOut, 3000);
    // It stays for the rest of the run; the button leaves it as it is.
    clickBar("LOGiN");
    click(h->bbLogoff);
    EXPECT_EQ(h->FTP->TimeOut, 3000);
    EXPECT_EQ(state(), "OFFLiNE");
}

// glftpd often greets seconds after the connection, once its ident and reverse lookups
// are done; the bar's lowered time-out limits lookup and set-up, never the greeting.
TEST_F(LoginLogoff, ALateGreetingStillLogsInAfterTheBarLogoff) {
    pointAtServer("glftpd");
    clickBar("LOGiN");
    clickBar("LOGOFF");
    ASSERT_EQ(h->FTP->TimeOut, 3000);
    // The greeting is held back for 5000 against a time-out of 3000, so this login would fail if
    // the time-out covered the greeting as well.
    server.setGreeting({"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n", 5000});
    clickBar("LOGiN");
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_EQ(memo(), kLoginLines);
    EXPECT_TRUE(h.dialogs().shown().empty());
    click(h->bbLogoff);
}

TEST_F(LoginLogoff, TheTitleNamesTheSiteTheLoginUsed) {
    pointAtServer("glftpd");
    // The delay leaves room to change the site name after the connection is made and before the
    // login can go on.
    server.setGreeting({"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n", 300});
    const auto poll =
        whenTrue([&] { return server.clientConnected(); }, [&] { h->SiteName->setEditText("other"); });
    click(h->bbLogin);
    ASSERT_EQ(state(), "ONLINE");
    // Makes sure the name really changed during the login; otherwise the title check below would
    // prove nothing.
    ASSERT_EQ(h->SiteName->currentText(), "other");
    EXPECT_EQ(ApplicationTitle(), "glftpd ADMiN by Kolvenbra");
}

TEST_F(LoginLogoff, NextLoginEnablesLogoffAgain) {
    pointAtServer();
    click(h->bbLogin);
    click(h->bbLogoff);
    ASSERT_FALSE(h->bbLogoff->isEnabled());
    click(h->bbLogin);
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_TRUE(h->bbLogoff->isEnabled());
    click(h->bbLogoff);
    EXPECT_EQ(state(), "OFFLiNE");
    // The second login opens a connection of its own and does not reuse the first.
    EXPECT_EQ(server.connections(), 2);
}

TEST_F(LoginLogoff, LoginWhileConnectedLeavesTheSessionAsItWas) {
    pointAtServer("glftpd");
    click(h->bbLogin);
    h->SiteName->setEditText("other");
    clickBar("LOGiN"); // the button is disabled now; the bar item never is
    // The second attempt does leave marks on the window: the pane is emptied, and message and
    // title take the new name. State, buttons and the one connection stay those of the running
    // session.
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_EQ(message(), "Connecting to other...");
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_TRUE(onOutputPage());
    EXPECT_FALSE(h->bbLogin->isEnabled());
    EXPECT_EQ(ApplicationTitle(), "other ADMiN by Kolvenbra");
    EXPECT_EQ(server.connections(), 1);
    EXPECT_TRUE(h->FTP->Connected());
    EXPECT_FALSE(hourglass());
}

TEST_F(LoginLogoff, LogoffWhileOfflineChangesOnlyTheButtons) {
    pointAtServer();
    click(h->bbLogoff);
    EXPECT_FALSE(h->bbLogoff->isEnabled());
    EXPECT_TRUE(h->bbLogin->isEnabled());
    // "OFFLINE" is the text before any session; "OFFLiNE", with the small i, appears once a
    // connection has ended. The spelling here shows that the logoff found nothing to end.
    EXPECT_EQ(state(), "OFFLINE");
    EXPECT_TRUE(memo().isEmpty());
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(hourglass());
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(LoginLogoff, ServerClosingTheConnectionTakesTheSessionOffline) {
    pointAtServer();
    click(h->bbLogin);
    server.send("421 Timeout (900 seconds): closing control connection.\r\n");
    server.closeClient();
    // The close arrives through the event loop, so the state has to be waited for and cannot be
    // read straight away.
    ASSERT_TRUE(waitUntil([&] { return state() == "OFFLiNE"; }));
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_EQ(message(), "");
    EXPECT_FALSE(h->FTP->Connected());
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(LoginLogoff, PaneShowsEachStatusTrimmedAndSaysDoneOnlyForABare221) {
    // Each row gives the raw status, the line the pane should hold, and whether the panel says
    // "Done...". Trimming takes spaces and control characters such as \x01 from the ends but
    // leaves \x7f, and "2210" or "221-" does not count as a bare 221.
    const struct {
        std::string status;
        QString line;
        bool done;
    } cases[] = {
        {"221\r\n", "221", true},
        {" \t221  \r\n", "221", true},
        {"221 Goodbye.\r\n", "221 Goodbye.", false},
        {"221-\r\n", "221-", false},
        {"2210\r\n", "2210", false},
        {"\x01 SITE WHO \x7f", "SITE WHO \x7f", false},
        // A colour code that starts the line stays for the pane to draw.
        {" \x1b[1;31m200- nuked\x1b[0m\r\n", "\x1b[1;31m200- nuked\x1b[0m", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A known text in the panel shows the difference between a status that leaves it alone and
        // one that sets it.
        h->MessagePanel()->setText("before");
        h->Memo->clear();
        h->FTPStatus(TStatusLines(c.status));
        EXPECT_EQ(memo(), QStringList{c.line});
        // Of these rows only the coloured one contains a '[', so this checks that its escape codes
        // are kept in the line but not shown as text.
        EXPECT_FALSE(h->Memo->shownLine(0).contains('['));
        EXPECT_EQ(message(), c.done ? "Done..." : "before");
    }
}
