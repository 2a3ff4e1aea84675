// SPDX-License-Identifier: GPL-3.0-or-later
// Logins that do not get through: each connect failure text, and a rejected login.
#include "FullListener.h"
#include "SessionFixture.h"

#include <QTcpServer>
#include <QTcpSocket>

class LoginFailure : public SessionTest {
protected:
    // After any failed login: back on "SiTE Info", LOGiN disabled, the title set, the
    // hourglass gone, and the failure in the error box.
    void expectFailedLogin(const QString& errorText) {
        EXPECT_FALSE(onOutputPage());
        EXPECT_FALSE(h->bbLogin->isEnabled());
        EXPECT_EQ(ApplicationTitle(), "glftpd ADMiN by Kolvenbra");
        EXPECT_FALSE(hourglass());
        EXPECT_EQ(h.dialogs().errors(), QStringList{errorText});
        EXPECT_TRUE(h.dialogs().messages().isEmpty());
        EXPECT_FALSE(h->FTP->Connected());
    }
};

TEST_F(LoginFailure, ConnectFailuresLeaveThePanelsAndShowTheirText) {
    QTcpServer closed; // bound, then released: nothing listens there
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const int refusedPort = closed.serverPort();
    closed.close();
    FullListener full;
    ASSERT_TRUE(full.ready());

    const struct {
        const char* name;
        std::string host;
        int port;
        QString error;
        int timeOut = 20000; // generous, so a slow resolver under load is not taken for a time-out
    } cases[] = {
        {"no host set", "", 21, "Null Remote Address."},
        {"host not found", "no such host", 21, "Null Remote Address."},
        {"connection refused", "127.0.0.1", refusedPort, "Connection Failed."},
        {"port out of range", "127.0.0.1", 65536 + 21, "Connection Failed."},
        {"not set up in time", "127.0.0.1", full.port(), "Connection Timed out.", 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        h.recreate();
        h.dialogs().clear();
        pointAtServer("glftpd");
        h->FTP->Host = c.host;
        h->FTP->Port = c.port;
        h->FTP->TimeOut = c.timeOut;
        click(h->bbLogin);
        expectFailedLogin(c.error);
        EXPECT_EQ(state(), "OFFLINE");
        EXPECT_EQ(message(), "Connecting to glftpd...");
        EXPECT_TRUE(memo().isEmpty());
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(LoginFailure, RejectedLoginLogsOffAtOnce) {
    const struct {
        const char* command;
        std::string reply;
        QStringList shownBefore; // the pane up to the rejection
        QString error;
    } cases[] = {
        {"USER", "530 Not allowed.\r\n", QStringList{kLoginLines[0], "USER admin", "530 Not allowed."},
         "530 Not allowed."},
        {"PASS", "530-Login incorrect\r\n530 Bye\r\n",
         kLoginLines.mid(0, 4) + QStringList{"530-Login incorrect", "530 Bye"}, "530-Login incorrect."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        h.recreate();
        h.dialogs().clear();
        ScriptedFtpServer rejecting;
        rejecting.on(c.command, {c.reply});
        pointAtServer("glftpd");
        h->FTP->Port = rejecting.port();
        click(h->bbLogin);
        EXPECT_EQ(memo(), c.shownBefore + kLogoffLines + QStringList{"Disconnected"});
        EXPECT_EQ(rejecting.received().back(), "QUIT");
        expectFailedLogin(c.error);
        EXPECT_EQ(state(), "OFFLiNE");
        EXPECT_EQ(message(), "");
    }
}
