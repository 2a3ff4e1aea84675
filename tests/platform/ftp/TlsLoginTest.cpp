// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP with TLS against the scripted server: the login is secured before anything
// secret crosses the wire, and no answer of the server makes it fall back to plain text.
#include "TlsSession.h"
#include "WaitUntil.h"

#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Takes a client through login, handshake failure and logoff against a scripted server, comparing
// the status lines it reports with the lines the server received, both in clear and in total. An
// explicit login is greeted and sends AUTH TLS in clear before the handshake, while an implicit
// one begins with the handshake; the table serves the tests that must hold for both. Server
// replies are scripted before the step that triggers them, and statuses are cleared between steps
// so that each comparison sees one step only.
const struct {
    const char* name;
    TFtpSecurity security;
    Lines inClear; // lines the server received before TLS was up
} kModes[] = {
    {"explicit", TFtpSecurity::Explicit, {"AUTH TLS"}},
    {"implicit", TFtpSecurity::Implicit, {}},
};

} // namespace

TEST(TlsLogin, SecuresTheConnectionBeforeTheLogin) {
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TlsSession s(mode.security);
        s.ftp->Connect();
        EXPECT_EQ(s.statuses, TlsSession::login(mode.security));
        EXPECT_EQ(s.server.receivedInClear(), mode.inClear);
        // The full record includes the clear part: explicit has one line in clear out of five,
        // implicit none out of four.
        EXPECT_EQ(s.server.received(),
                  concat({mode.inClear, {"PBSZ 0", "PROT P", "USER bob", "PASS secret"}}));
        EXPECT_TRUE(s.ftp->Connected());
        EXPECT_EQ(s.connects, 1);
        ASSERT_EQ(s.questions.size(), 1u);
        EXPECT_EQ(s.questions[0].certificate, s.identity.certificate);

        s.statuses.clear();
        s.ftp->DoCommand("SITE WHO");
        EXPECT_EQ(s.statuses,
                  (Lines{"SITE WHO", "200- SITE WHO\r\n", "200-\r\n", "200 Command Successful.\r\n"}));
        // Unchanged after SITE WHO, so the command went through TLS too.
        EXPECT_EQ(s.server.receivedInClear(), mode.inClear);
    }
}

TEST(TlsLogin, PlainSiteSpeaksPlainToATlsServer) {
    // The server holds a certificate but isn't set to implicit TLS, so it can still greet in
    // clear.
    TlsSession s(TFtpSecurity::None);
    s.ftp->Connect();
    EXPECT_EQ(s.statuses, concat({kGreeting, kUserPass}));
    EXPECT_EQ(s.server.receivedInClear(), (Lines{"USER bob", "PASS secret"}));
    EXPECT_TRUE(s.questions.empty());
}

TEST(TlsLogin, AuthNotAcceptedEndsTheLoginBeforeUser) {
    const struct {
        const char* name;
        std::string greeting;
        std::string authReply; // empty: the server knows no TLS at all
        // The exception carries the server's reply without its line end, and only the first line
        // of a longer one: "431-Not now.", not "431 Never."
        std::string text;
    } cases[] = {
        {"server without TLS", "", "", "500 'AUTH TLS': command not understood."},
        {"refused", "", "530 TLS not available.\r\n", "530 TLS not available."},
        {"claims the user is logged in", "", "230 User logged in, proceed.\r\n",
         "230 User logged in, proceed."},
        {"plain success", "", "200 Whatever you say.\r\n", "200 Whatever you say."},
        {"greeting claims a login", "230 Already logged in.\r\n", "503 No.\r\n", "503 No."},
        {"multi-line refusal", "", "431-Not now.\r\n431 Never.\r\n", "431-Not now."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(TFtpSecurity::Explicit);
        if (c.authReply.empty()) {
            ScriptedFtpServer plain;
            // Port must be redirected before Connect; the session's own server, which has a
            // certificate, then stays out of this row.
            s.ftp->Port = plain.port();
            EXPECT_EQ(TlsSession::failureOf([&] { s.ftp->Connect(); }), c.text);
            EXPECT_EQ(plain.received(), (Lines{"AUTH TLS", "QUIT"}));
        } else {
            if (!c.greeting.empty()) s.server.setGreeting({c.greeting});
            s.server.on("AUTH TLS", {c.authReply});
            EXPECT_EQ(TlsSession::failureOf([&] { s.ftp->Connect(); }), c.text);
            // The client still says goodbye in clear, but USER and PASS must not appear, not even
            // after a 230 that claims the login is done.
            EXPECT_EQ(s.server.received(), (Lines{"AUTH TLS", "QUIT"}));
        }
        EXPECT_EQ(s.statuses.back(), "Disconnected");
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.connects, 0);
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_TRUE(s.questions.empty());
    }
}

TEST(TlsLogin, RepliesSentAheadOfTheHandshakeAreThrownAway) {
    // Forged replies put in after the 234 would otherwise answer PBSZ, PROT and USER.
    TlsSession s(TFtpSecurity::Explicit);
    // The forged lines are sent in one string with the 234. A client that kept them over the
    // handshake would read the 530 as its answer to PBSZ.
    s.server.on("AUTH TLS", {"234 AUTH TLS successful.\r\n530 Forged.\r\n200 Forged.\r\n230 Forged.\r\n", 0,
                             false, true});
    s.ftp->Connect();
    // The same list as an undisturbed login, so none of the forged lines surfaced as a status.
    EXPECT_EQ(s.statuses, TlsSession::login(TFtpSecurity::Explicit));
    EXPECT_TRUE(s.ftp->Connected());
}

TEST(TlsLogin, PlainTextShortlyAfterThe234FailsTheHandshakeAndNothingGoesOutInClear) {
    // A server (or a man in the middle) that says 234 and then goes on in plain text.
    TlsSession s(TFtpSecurity::Explicit);
    s.server.on("", {""}); // the handshake's bytes get no answer
    s.server.on("AUTH TLS", {"234 AUTH TLS successful.\r\n"});
    s.server.onLine = [&](const std::string& line) {
        if (line == "AUTH TLS")
            QTimer::singleShot(50, [&] { s.server.send("230 Forged.\r\n200 Forged.\r\n"); });
    };
    EXPECT_FALSE(TlsSession::failureOf([&] { s.ftp->Connect(); }).empty());
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_EQ(s.connects, 0);
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_EQ(s.statuses, concat({kGreeting, kAuth, {"Disconnected"}}));
    // What followed AUTH TLS on the wire was the handshake, never a command or a secret.
    for (const std::string& line : s.server.received()) {
        SCOPED_TRACE(line);
        // The handshake's bytes are among the received lines and can't be predicted, so each line
        // is searched for login words instead of comparing the whole list.
        for (const char* clear : {"USER", "PASS", "PBSZ", "PROT", "QUIT", "secret"})
            EXPECT_EQ(line.find(clear), std::string::npos);
    }
}

TEST(TlsLogin, CommandsWaitUntilTheLoginIsSecure) {
    // A bar click while AUTH TLS is under way must not put a command on the wire in clear.
    TlsSession s(TFtpSecurity::Explicit);
    std::string refused;
    s.ftp->OnStatus = [&](const std::string& line) {
        // This handler replaces the recording one and has to keep the statuses itself.
        s.statuses.push_back(line);
        // Tries a command at two moments: when AUTH TLS is reported, and when the 234 has come but
        // the handshake is still to be done.
        if (line == "AUTH TLS" || line.rfind("234", 0) == 0)
            refused += TlsSession::failureOf([&] { s.ftp->DoCommand("SITE WHO"); });
    };
    s.ftp->Connect();
    // One refusal for each attempt, joined without a separator. Neither disturbs the login, which
    // completes below.
    EXPECT_EQ(refused, "Connection not secured yetConnection not secured yet");
    EXPECT_TRUE(s.ftp->Connected());
    EXPECT_FALSE(s.server.hasReceived("SITE WHO"));
    EXPECT_EQ(s.server.receivedInClear(), Lines{"AUTH TLS"});
}

TEST(TlsHandshake, FailureEndsTheLoginWithoutFallingBack) {
    const struct {
        const char* name;
        TFtpSecurity security;
        bool plainServer;     // the server speaks no TLS at all: its plain greeting is never read
        bool silentAfterAuth; // 234, then nothing more
        bool errorReported;   // OnError told of a socket error
        Lines statuses;
    } cases[] = {
        {"implicit, plain server", TFtpSecurity::Implicit, true, false, true, {"Disconnected"}},
        {"explicit, server goes silent after 234", TFtpSecurity::Explicit, false, true, false,
         concat({kGreeting, {"AUTH TLS", "234 Go ahead.\r\n", "Disconnected"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(c.security);
        ScriptedFtpServer plain;
        // From here on the row's server is used through this reference, so the checks look at
        // whichever one the client really reached.
        ScriptedFtpServer& server = c.plainServer ? plain : s.server;
        s.ftp->Port = server.port();
        // Set before Connect because the silent row ends only when this time runs out.
        s.ftp->TimeOut = 300;
        if (c.silentAfterAuth) {
            server.on("", {""});
            server.on("AUTH TLS", {"234 Go ahead.\r\n"});
        }
        const std::string failure = TlsSession::failureOf([&] { s.ftp->Connect(); });
        // A timeout has a fixed text. The other failure is compared by its beginning only, as the
        // library's own words follow.
        if (c.silentAfterAuth)
            EXPECT_EQ(failure, "TLS handshake timed out");
        else
            EXPECT_EQ(failure.rfind("TLS handshake failed: the server did not answer in TLS; ", 0), 0u)
                << failure;
        EXPECT_EQ(s.statuses, c.statuses);
        EXPECT_FALSE(server.hasReceived("USER bob"));
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.connects, 0);
        EXPECT_EQ(s.disconnects, 1);
        // Only whether an error was reported counts, not how many; running out of time is not
        // reported through OnError.
        EXPECT_EQ(s.errors > 0, c.errorReported);
    }
}

TEST(TlsLogoff, QuitClosesTlsBeforeTheSocket) {
    for (const auto& mode : kModes) {
        SCOPED_TRACE(mode.name);
        TlsSession s(mode.security);
        s.server.on("QUIT", {"221 Goodbye.\r\n"}); // the server waits for the client to close
        s.ftp->Connect();
        s.statuses.clear();
        s.ftp->Disconnect();
        EXPECT_EQ(s.statuses, (Lines{"QUIT", "221 Goodbye.\r\n"}));
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.disconnects, 1);
        // The server learns of the close in its own time, so wait for it before reading its count.
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
        // One close notify shows that TLS was ended in order; simply dropping the socket would
        // leave the count at 0.
        EXPECT_EQ(s.server.closeNotifies(), 1);
    }
}

TEST(TlsLogoff, EndsWhateverTheServerDoesAfterQuit) {
    const struct {
        const char* name;
        ScriptedFtpServer::Reply quit;
    } cases[] = {
        {"server closes after its goodbye", {"221- Goodbye\r\n221\r\n", 0, true}},
        {"no reply to QUIT", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(TFtpSecurity::Explicit);
        s.server.on("QUIT", c.quit);
        s.ftp->Connect();
        // Shortened only after Connect, so the login keeps its usual limit while the row without a
        // reply needn't wait long.
        s.ftp->TimeOut = 500;
        s.ftp->Disconnect();
        // Disconnect must return normally in both rows and report the end once, whether the server
        // closes first or never answers.
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}
