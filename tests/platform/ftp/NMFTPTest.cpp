// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against the scripted server on 127.0.0.1: login, commands, failures, logoff,
// and the guarantees around nested and unanswered exchanges.
#include "FullListener.h"
#include "RecordingClient.h"
#include "WaitUntil.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Runs whole sessions and checks them from both ends: the status texts and callbacks on the
// client's side, the lines received on the server's. Client and server share one event loop, so
// timers and server callbacks run while Connect, DoCommand or Disconnect waits; the later tests
// use this to nest commands, log off or destroy the client in mid-wait. A reply must be scripted
// with on() before the command that needs it is sent. Failures are raised, and failureOf turns
// them into their text, or "" when there was none.
const Lines kLogin = concat({kGreeting, kUserPass});
const Lines kLogoff = {"QUIT", "221- Goodbye\r\n", "221\r\n"};

// The client, recording command failures too.
struct Session : RecordingClient {
    // The transaction codes in the order OnFailure reported them. A command refused before it is
    // sent leaves no entry.
    std::vector<int> failures;
    // Read when a failure occurs, so a test can set it after the session is built.
    bool handleFailures = false;

    Session() {
        ftp->OnFailure = [this](bool& handled, int transaction) {
            failures.push_back(transaction);
            handled = handleFailures;
        };
    }

    // Clears the status texts alone: the server's received() still begins with USER and PASS, and
    // connects stays at 1. A failed ASSERT_TRUE leaves this function only, not the test that
    // called it.
    void login() {
        ftp->Connect();
        ASSERT_TRUE(ftp->Connected());
        statuses.clear();
    }
};

} // namespace

TEST(NMFTPLogin, SendsUserThenPassAndReportsEveryLine) {
    for (bool split : {false, true}) {
        SCOPED_TRACE(split ? "reply split byte by byte" : "whole replies");
        Session s;
        s.server.setSplitBytes(split);
        bool connectedAtGreeting = false;
        // This replaces the handler that fills statuses, so it has to add the lines itself. An
        // empty list marks the greeting, at which Connected() is already true although the login
        // has not begun.
        s.ftp->OnStatus = [&](const std::string& line) {
            if (s.statuses.empty()) connectedAtGreeting = s.ftp->Connected();
            s.statuses.push_back(line);
        };
        s.ftp->Connect();
        EXPECT_EQ(s.statuses, kLogin);
        // The server gets the password, while the status texts in kLogin show that line without
        // it.
        EXPECT_EQ(s.server.received(), (Lines{"USER bob", "PASS secret"}));
        EXPECT_TRUE(connectedAtGreeting);
        EXPECT_TRUE(s.ftp->Connected());
        EXPECT_EQ(s.connects, 1);
        EXPECT_EQ(s.ftp->ReplyNumber(), 230);
        // ReplyText is the first line of the reply without its CR LF, even when more lines follow.
        EXPECT_EQ(s.ftp->ReplyText(), "230-Welcome to zefrun-site");
        EXPECT_FALSE(s.ftp->Busy());
    }
}

// A 230 to USER completes the login at once, and OnConnect fires just as it does after PASS.
TEST(NMFTPLogin, NoPassWhenUserNeedsNone) {
    Session s;
    s.server.on("USER", {"230 No password needed.\r\n"});
    s.ftp->Connect();
    EXPECT_EQ(s.statuses, concat({kGreeting, {"USER bob", "230 No password needed.\r\n"}}));
    EXPECT_EQ(s.server.received(), Lines{"USER bob"});
    EXPECT_EQ(s.connects, 1);
}

TEST(NMFTPLogin, RejectionLogsOffAndFailsWithTheReply) {
    const struct {
        const char* command;
        std::string reply;
        std::string text;
        Lines before; // status texts up to the rejecting reply
    } cases[] = {
        {"USER", "530 Not allowed.\r\n", "530 Not allowed.",
         concat({kGreeting, {"USER bob", "530 Not allowed.\r\n"}})},
        {"PASS", "530-Login incorrect.\r\n530 Bye.\r\n", "530-Login incorrect.",
         concat({kGreeting,
                 {"USER bob", "331 Password required for bob.\r\n", "PASS "},
                 {"530-Login incorrect.\r\n", "530 Bye.\r\n"}})},
        {"PASS", "401 Odd but rejecting.\r\n", "401 Odd but rejecting.",
         concat({kGreeting,
                 {"USER bob", "331 Password required for bob.\r\n", "PASS ", "401 Odd but rejecting.\r\n"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Session s;
        s.server.on(c.command, {c.reply});
        EXPECT_EQ(Session::failureOf([&] { s.ftp->Connect(); }), c.text);
        // The rejecting reply is shown to its end, then comes a normal logoff, and last the
        // client's own "Disconnected", which a logoff the user asks for does not add.
        EXPECT_EQ(s.statuses, concat({c.before, kLogoff, {"Disconnected"}}));
        EXPECT_EQ(s.server.received().back(), "QUIT");
        EXPECT_FALSE(s.ftp->Connected());
        // Connected() turns true at the greeting, but OnConnect waits for the login to succeed.
        // OnDisconnect fires even so.
        EXPECT_EQ(s.connects, 0);
        EXPECT_EQ(s.disconnects, 1);
    }
}

// The login's limit lies one above that of commands: 400 to PASS still logs in and 401 is
// rejected, whereas a command fails from 400 on.
TEST(NMFTPLogin, ReplyOf400IsNoRejection) {
    Session s;
    s.server.on("PASS", {"400 Strange.\r\n"});
    s.ftp->Connect();
    EXPECT_TRUE(s.ftp->Connected());
    EXPECT_EQ(s.connects, 1);
}

TEST(NMFTPLogin, GreetingOf421FailsTheLogin) {
    Session s;
    // The last field makes the server close after its greeting. The failing reply and the close
    // together must still give one OnDisconnect.
    s.server.setGreeting({"421 Too many users.\r\n", 0, true});
    EXPECT_EQ(Session::failureOf([&] { s.ftp->Connect(); }), "421 Too many users.");
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_EQ(s.connects, 0);
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_EQ(s.statuses.back(), "Disconnected");
}

TEST(NMFTPLogin, PasswordNeverReachesAStatusText) {
    Session s;
    s.ftp->Password = SecretBytes("hunter2");
    s.ftp->Connect();
    for (const auto& line : s.statuses)
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    // Without this the search above would also pass if the password had never been sent.
    EXPECT_TRUE(s.server.hasReceived("PASS hunter2"));
}

// The first case would put a whole SITE command on the wire behind USER. A lone CR or LF is
// refused just like the pair, and the refusal comes before a socket is opened, so the server
// counts no connection.
TEST(NMFTPLogin, LineBreakInTheLoginIsRefusedBeforeConnecting) {
    const struct {
        std::string user, password;
    } cases[] = {
        {"bob\r\nSITE DELUSER joe", "secret"},
        {"bob", "sec\nret"},
        {"bob", "secret\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + "/" + c.password);
        Session s;
        s.ftp->UserID = c.user;
        s.ftp->Password = SecretBytes(c.password);
        EXPECT_EQ(Session::failureOf([&] { s.ftp->Connect(); }), "Line break in the login name or password");
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.server.connections(), 0);
        EXPECT_TRUE(s.statuses.empty());
    }
}

TEST(NMFTPConnect, FailuresBeforeTheLoginCarryTheirTexts) {
    QTcpServer closed; // a port known to be free: bound, then released
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    // The port has to be read before close(), because a QTcpServer that no longer listens reports
    // port 0.
    const int refusedPort = closed.serverPort();
    closed.close();
    Session s;
    const struct {
        const char* name;
        std::string host;
        int port;
        const char* text;
    } cases[] = {
        {"no host", "", s.server.port(), "Null Remote Address"},
        {"name that cannot be looked up", "no such host", s.server.port(), "Null Remote Address"},
        {"refused", "127.0.0.1", refusedPort, "Connection Failed"},
        {"port 0", "127.0.0.1", 0, "Connection Failed"},
        {"negative port", "127.0.0.1", -21, "Connection Failed"},
        // Would wrap to the server's port if it were cut to 16 bits.
        {"port above 65535", "127.0.0.1", s.server.port() + 65536, "Connection Failed"},
    };
    // One client goes through all the cases, so each failure must leave it idle and ready for
    // another attempt with a new host and port.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        s.ftp->Host = c.host;
        s.ftp->Port = c.port;
        EXPECT_EQ(Session::failureOf([&] { s.ftp->Connect(); }), c.text);
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_FALSE(s.ftp->Busy());
    }
    // These totals cover all the cases: no attempt reached the server, and a connection that was
    // never made does not fire OnDisconnect.
    EXPECT_EQ(s.server.connections(), 0);
    EXPECT_TRUE(s.statuses.empty());
    EXPECT_EQ(s.disconnects, 0);
}

TEST(NMFTPConnect, NamesAreLookedUp) {
    Session s;
    s.ftp->Host = "localhost";
    s.ftp->Connect();
    EXPECT_TRUE(s.ftp->Connected());
    EXPECT_EQ(s.server.connections(), 1);
}

TEST(NMFTPConnect, ConnectionThatIsNeverSetUpTimesOut) {
    FullListener full;
    ASSERT_TRUE(full.ready());
    Session s;
    s.ftp->Port = full.port();
    // TimeOut limits how long the connection may take to be set up, here 300 ms. The same field
    // limits the wait for the answer to QUIT.
    s.ftp->TimeOut = 300;
    EXPECT_EQ(Session::failureOf([&] { s.ftp->Connect(); }), "Connection Timed out");
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_FALSE(s.ftp->Busy());
}

// The second Connect returns without raising. As login() emptied the texts, an empty list shows
// that neither the greeting nor the login ran again.
TEST(NMFTPConnect, IgnoredWhileConnected) {
    Session s;
    s.login();
    s.ftp->Connect();
    EXPECT_EQ(s.server.connections(), 1);
    EXPECT_TRUE(s.statuses.empty());
}

TEST(NMFTPCommand, EchoesTheLineThenEveryReplyLine) {
    Session s;
    s.login();
    s.ftp->DoCommand("SITE WHO");
    // The echo comes without a line end, whereas reply lines keep their CR LF.
    EXPECT_EQ(s.statuses,
              (Lines{"SITE WHO", "200- SITE WHO\r\n", "200-\r\n", "200 Command Successful.\r\n"}));
    EXPECT_EQ(s.server.received().back(), "SITE WHO");
    EXPECT_EQ(s.ftp->ReplyNumber(), 200);
    EXPECT_EQ(s.ftp->ReplyText(), "200- SITE WHO");
    EXPECT_TRUE(s.failures.empty());
}

TEST(NMFTPCommand, LineBreakInACommandIsRefusedAndNothingSent) {
    // A pasted block of lines would go out as several commands whose extra replies
    // then answer the commands after them.
    for (const std::string line : {"SITE WHO\nSITE NUKES", "SITE WHO\r\nSITE NUKES", "SITE WHO\r"}) {
        SCOPED_TRACE(line);
        Session s;
        s.login();
        EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand(line); }), "Line break in the command");
        EXPECT_TRUE(s.statuses.empty());
        // OnFailure is for exchanges that fail. This line is refused before one starts, so the
        // exception is the only sign.
        EXPECT_TRUE(s.failures.empty());
        // A further command proves that the connection is still in step: its reply is its own, and
        // the server saw nothing in between.
        s.ftp->DoCommand("SITE IDLERS");
        EXPECT_EQ(s.server.received(), (Lines{"USER bob", "PASS secret", "SITE IDLERS"}));
        EXPECT_EQ(s.ftp->ReplyText(), "200- SITE IDLERS");
    }
}

// The second argument changes what the status texts show, so a password can be masked there, while
// the server gets the first argument unchanged.
TEST(NMFTPCommand, ShownTextReplacesTheEchoOnly) {
    Session s;
    s.login();
    s.server.on("SITE ADDUSER", {"200 User added.\r\n"});
    s.ftp->DoCommand("SITE ADDUSER joe pw123 *@127.0.0.1", "SITE ADDUSER joe ***** *@127.0.0.1");
    EXPECT_EQ(s.statuses, (Lines{"SITE ADDUSER joe ***** *@127.0.0.1", "200 User added.\r\n"}));
    EXPECT_EQ(s.server.received().back(), "SITE ADDUSER joe pw123 *@127.0.0.1");
}

// The failing range is 400 to 599 with both ends included; the neighbours 399 and 600 return
// normally.
TEST(NMFTPCommand, FailingReplyFiresOnFailureThenRaisesUnlessHandled) {
    const struct {
        std::string reply;
        bool fails;
    } cases[] = {
        {"400 Lowest failure.\r\n", true},        {"500-No such user.\r\n500 Command failed.\r\n", true},
        {"599 Highest failure.\r\n", true},       {"399 Not a failure.\r\n", false},
        {"600 Not a failure either.\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        for (bool handled : {false, true}) {
            Session s;
            s.login();
            s.handleFailures = handled;
            s.server.on("SITE KICK", {c.reply});
            // Cuts at the first CR: "500-No such user.\r\n500 Command failed.\r\n" gives "500-No
            // such user.", the text a failure carries.
            const std::string firstLine = c.reply.substr(0, c.reply.find('\r'));
            EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand("SITE KICK joe"); }),
                      c.fails && !handled ? firstLine : "");
            // Setting handled only stops the exception. OnFailure fires once either way, and the
            // connection stays open.
            EXPECT_EQ(s.failures,
                      c.fails ? std::vector<int>{TNMFTP::TransactionCommand} : std::vector<int>{});
            EXPECT_TRUE(s.ftp->Connected());
        }
    }
}

// "200- user1" opens a reply that a final 200 line would normally end. A 421 or 426 line ends it
// at once, and that line becomes the failure's text instead of the reply's first line.
TEST(NMFTPCommand, ClosingReplyMidReplyFailsTheCommand) {
    for (const char* code : {"421", "426"}) {
        SCOPED_TRACE(code);
        Session s;
        s.login();
        const std::string closing = std::string(code) + " Timeout (900 seconds): closing control connection.";
        s.server.on("SITE USERS", {"200- user1\r\n" + closing + "\r\n", 0, true});
        EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand("SITE USERS"); }), closing);
        EXPECT_EQ(s.failures.size(), 1u);
        // The command can fail on the closing line before the client has noticed the close itself,
        // so the test keeps the event loop running until OnDisconnect has fired.
        EXPECT_TRUE(waitUntil([&] { return s.disconnects == 1; }));
        EXPECT_FALSE(s.ftp->Connected());
    }
}

TEST(NMFTPCommand, ServerClosingWhileWaitingFailsTheCommand) {
    Session s;
    s.login();
    // An empty reply with the last field true means that the server takes the command and closes
    // without a word.
    s.server.on("SITE HANG", {"", 0, true});
    EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand("SITE HANG"); }),
              "Connection closed while waiting for the reply");
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_FALSE(s.ftp->Connected());
    // Once offline, a command fails at once with a text of its own; it does not connect again.
    EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand("SITE WHO"); }), "Not connected");
}

TEST(NMFTPCommand, LineThatNeverEndsArrivesInPiecesOf64KiB) {
    Session s;
    s.login();
    s.server.on("SITE BIG", {std::string(1 << 20, 'x')});
    size_t pieces = 0;
    size_t bytes = 0;
    s.ftp->OnStatus = [&](const std::string& line) {
        // The echo passes through this handler too. Counted as a piece, it would end the line one
        // piece early.
        if (line == "SITE BIG") return;
        EXPECT_LE(line.size(), size_t(64 * 1024));
        bytes += line.size();
        // Once the whole megabyte is in, end the line so the command returns.
        if (++pieces == 16) s.server.send("\r\n");
    };
    s.ftp->DoCommand("SITE BIG");
    // The 1048576 bytes make 16 pieces of 65536, and the CR LF sent after the sixteenth arrives as
    // the seventeenth, for 1048578 bytes in all.
    EXPECT_EQ(pieces, 17u);
    EXPECT_EQ(bytes, (size_t(1) << 20) + 2);
}

TEST(NMFTPServerClose, FiresOnDisconnectWhileIdle) {
    Session s;
    s.login();
    s.server.send("421 Timeout (900 seconds): closing control connection.\r\n");
    s.server.closeClient();
    // No call into the client is under way here, so it notices the close only while waitUntil runs
    // the event loop.
    ASSERT_TRUE(waitUntil([&] { return s.disconnects == 1; }));
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_FALSE(s.ftp->Busy());
    // Unsolicited text is shown as it comes.
    EXPECT_EQ(s.statuses, Lines{"421 Timeout (900 seconds): closing control connection.\r\n"});
}

TEST(NMFTPLogoff, SendsQuitAndCloses) {
    Session s;
    s.login();
    s.ftp->Disconnect();
    EXPECT_EQ(s.statuses, kLogoff);
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_EQ(s.ftp->ReplyNumber(), 221);
    // Offline, a logoff does nothing.
    s.ftp->Disconnect();
    // The same texts and the same count as before show that the second call sent nothing and did
    // not fire OnDisconnect again.
    EXPECT_EQ(s.statuses, kLogoff);
    EXPECT_EQ(s.disconnects, 1);
}

// A logoff is stricter than a command: 300 passes, but 301 already fails, where a command fails
// from 400 on. The connection is closed before the exception leaves, so a caller that catches it
// finds the client offline.
TEST(NMFTPLogoff, FailingReplyToQuitClosesThenRaises) {
    const struct {
        std::string reply;
        std::string text;
    } cases[] = {
        {"301 Odd.\r\n", "301 Odd."},
        {"500 QUIT refused.\r\n", "500 QUIT refused."},
        {"300 Fine.\r\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        Session s;
        s.login();
        s.server.on("QUIT", {c.reply});
        EXPECT_EQ(Session::failureOf([&] { s.ftp->Disconnect(); }), c.text);
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.disconnects, 1);
    }
}

TEST(NMFTPLogoff, UnansweredQuitEndsAfterTheTimeOut) {
    for (bool closes : {false, true}) {
        SCOPED_TRACE(closes ? "server closes without a reply" : "server stays silent");
        Session s;
        s.login();
        // Shortened only after the login, so the 200 ms apply to the wait for the answer to QUIT
        // and not to connecting.
        s.ftp->TimeOut = 200;
        s.server.on("QUIT", {"", 0, closes});
        // Silence or a bare close after QUIT is no failure, unlike for a command, which raises
        // when its reply does not come.
        EXPECT_EQ(Session::failureOf([&] { s.ftp->Disconnect(); }), "");
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_EQ(s.statuses, Lines{"QUIT"});
        // The server learns that the client has gone only when its own socket events run, hence
        // the wait.
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}

TEST(NMFTPLogoff, WhileACommandWaitsSaysGoodbyeAndCallsTheCommandOff) {
    const struct {
        const char* name;
        ScriptedFtpServer::Reply reply;
        std::string quitReply;
        Lines statuses;
        std::string failure;
    } cases[] = {
        // The goodbye ends the wait though it completes the reply the command never got.
        {"no reply", {""}, "221 Goodbye.\r\n", {"SITE SLOW", "QUIT", "221 Goodbye.\r\n"}, ""},
        // Taking the late reply for the goodbye would have let a failing logoff pass.
        {"reply comes late",
         {"200- late\r\n200 Command Successful.\r\n", 50},
         "500 Wrong.\r\n",
         {"SITE SLOW", "QUIT", "200- late\r\n", "200 Command Successful.\r\n", "500 Wrong.\r\n"},
         "500 Wrong."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.login();
        s.server.on("SITE SLOW", c.reply);
        s.server.on("QUIT", {c.quitReply});
        // Starts with a text that no logoff gives, so a timer that never fired is not mistaken for
        // a logoff that returned "".
        std::string logoffFailure = "not run";
        s.server.onLine = [&](const std::string& line) {
            if (line == "SITE SLOW")
                QTimer::singleShot(0,
                                   [&] { logoffFailure = Session::failureOf([&] { s.ftp->Disconnect(); }); });
        };
        // The command is called off in both cases, even in the second, where its full reply came
        // in before the goodbye.
        EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand("SITE SLOW"); }), Session::kCalledOff);
        EXPECT_EQ(logoffFailure, c.failure);
        // In the second case both 200 lines follow the QUIT echo but still belong to SITE SLOW.
        // Only the 500 after them answers QUIT, and so the logoff fails.
        EXPECT_EQ(s.statuses, c.statuses);
        EXPECT_TRUE(s.server.hasReceived("QUIT"));
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_FALSE(s.ftp->Busy());
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}

TEST(NMFTPOrder, CommandIssuedWhileAnotherWaitsIsSentAfterIt) {
    Session s;
    s.login();
    s.server.setSplitBytes(true); // the first reply trickles in while the second is issued
    std::string nestedText;
    s.ftp->OnStatus = [&](const std::string& line) {
        s.statuses.push_back(line);
        // Only the first line of the first reply issues the nested command. Without this check the
        // lines of the second reply would get past it as well.
        if (line != "200- SITE ONE\r\n") return;
        EXPECT_TRUE(s.ftp->Busy());
        s.ftp->DoCommand("SITE TWO");
        // Read inside the handler, straight after the nested command returns and before the outer
        // one goes on.
        nestedText = s.ftp->ReplyText();
    };
    s.ftp->DoCommand("SITE ONE");
    // SITE TWO is issued at the first line of SITE ONE's reply, yet its echo appears only after
    // that reply's last line: the nested command waits for the running exchange to end.
    EXPECT_EQ(s.statuses,
              (Lines{"SITE ONE", "200- SITE ONE\r\n", "200-\r\n", "200 Command Successful.\r\n", "SITE TWO",
                     "200- SITE TWO\r\n", "200-\r\n", "200 Command Successful.\r\n"}));
    EXPECT_EQ(nestedText, "200- SITE TWO");
    EXPECT_EQ(s.server.received(), (Lines{"USER bob", "PASS secret", "SITE ONE", "SITE TWO"}));
    EXPECT_FALSE(s.ftp->Busy());
}

TEST(NMFTPOrder, LinesHandedOnStayIntactWhileTheirHandlerWaitsForAnotherCommand) {
    // The nested command's long reply is read while the handler still holds its lines.
    Session s;
    s.login();
    std::string longReply;
    for (int i = 0; i < 5000; ++i)
        longReply += "200- line " + std::to_string(i) + "\r\n";
    s.server.on("SITE TWO", {longReply + "200 Command Successful.\r\n"});
    s.server.on("SITE ONE", {"200- one\r\n200 Command Successful.\r\n"});
    Lines before, after;
    std::size_t nestedLines = 0;
    s.ftp->OnStatusLines = [&](const TStatusLines& lines) {
        if (lines.source() != TStatusLines::Source::Received) return;
        // The nested reply comes through this same handler. It is told apart by its first line and
        // only counted; otherwise each of its batches would issue SITE TWO again.
        if (lines[0] != "200- one\r\n") {
            nestedLines += lines.size();
            return;
        }
        for (std::size_t i = 0; i < lines.size(); ++i)
            before.emplace_back(lines[i]);
        // The lines are copied before and after this call. The reply read during it is thousands
        // of lines long, so a buffer reused or moved meanwhile would show up as a difference
        // between the copies.
        s.ftp->DoCommand("SITE TWO");
        for (std::size_t i = 0; i < lines.size(); ++i)
            after.emplace_back(lines[i]);
    };
    s.ftp->DoCommand("SITE ONE");
    EXPECT_EQ(before, (Lines{"200- one\r\n", "200 Command Successful.\r\n"}));
    EXPECT_EQ(after, before);
    // The 5000 numbered lines and the final one, however many batches they came in.
    EXPECT_EQ(nestedLines, 5001u);
}

TEST(NMFTPOrder, CommandsQueuedDuringAWaitGoOutInOrder) {
    Session s;
    s.login();
    // The 30 ms delay keeps SITE ONE waiting while both timers fire, so the two other commands are
    // issued before its reply.
    s.server.on("SITE ONE", {"200 one\r\n", 30});
    int returned = 0;
    auto issue = [&](const std::string& line) {
        // The line is captured by value because the timer fires after issue has returned, when its
        // parameter is gone.
        QTimer::singleShot(0, [&, line] {
            EXPECT_EQ(Session::failureOf([&] { s.ftp->DoCommand(line); }), "");
            ++returned;
        });
    };
    s.server.onLine = [&](const std::string& line) {
        if (line != "SITE ONE") return;
        issue("SITE TWO");
        issue("SITE THREE");
    };
    s.ftp->DoCommand("SITE ONE");
    // Both nested calls have to return before the test ends, since their lambdas refer to its
    // local variables.
    ASSERT_TRUE(waitUntil([&] { return returned == 2; }));
    EXPECT_EQ(s.server.received(), (Lines{"USER bob", "PASS secret", "SITE ONE", "SITE TWO", "SITE THREE"}));
    EXPECT_EQ(s.statuses, (Lines{"SITE ONE", "200 one\r\n", "SITE TWO", "200- SITE TWO\r\n", "200-\r\n",
                                 "200 Command Successful.\r\n", "SITE THREE", "200- SITE THREE\r\n",
                                 "200-\r\n", "200 Command Successful.\r\n"}));
}

TEST(NMFTPLifetime, DestroyingTheClientWhileACommandWaitsIsSafe) {
    enum class From { Timer, Status, NestedStatus };
    for (From from : {From::Timer, From::Status, From::NestedStatus}) {
        SCOPED_TRACE(from == From::Timer    ? "from a timer"
                     : from == From::Status ? "from a status handler"
                                            : "from a status handler inside another one");
        Session s;
        s.login();
        // Neither script completes a reply: the timer case gets nothing and the others get two
        // continuation lines, so SITE HANG is still waiting when the client is destroyed.
        s.server.on("SITE HANG", {from == From::Timer ? "" : "200- first\r\n200- second\r\n"});
        auto destroy = [&] { s.ftp.reset(); };
        std::string innerFailure;
        if (from == From::Timer) {
            s.server.onLine = [&](const std::string& line) {
                if (line == "SITE HANG") QTimer::singleShot(0, destroy);
            };
        } else {
            // Nested: the first line's handler waits for a command of its own, and the
            // second line, read meanwhile, destroys the client under both handlers.
            const std::string last = from == From::Status ? "200- first\r\n" : "200- second\r\n";
            // With From::Status the first line destroys the client directly. With
            // From::NestedStatus it issues NOOP, and the second line destroys the client while
            // that call is still on the stack.
            s.ftp->OnStatus = [&, last](const std::string& line) {
                if (line == last)
                    destroy();
                else if (line == "200- first\r\n")
                    innerFailure = Session::failureOf([&] { s.ftp->DoCommand("NOOP"); });
            };
        }
        // Only starts the call. The pointer dangles once destroy() has run, so nothing may go
        // through it afterwards.
        TNMFTP* ftp = s.ftp.get();
        // Destroying the client ends the wait with the same text as a close by the server, so
        // callers see one kind of failure for both.
        EXPECT_EQ(Session::failureOf([&] { ftp->DoCommand("SITE HANG"); }),
                  "Connection closed while waiting for the reply");
        EXPECT_FALSE(s.ftp);
        if (from == From::NestedStatus) {
            // Both waits have to end, the handler's NOOP as well as the outer SITE HANG.
            EXPECT_EQ(innerFailure, "Connection closed while waiting for the reply");
        }
        // Destroying the client must also close its socket, which the server sees once the event
        // loop runs.
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}
