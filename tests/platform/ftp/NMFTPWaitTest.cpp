// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against a server that goes silent: the greeting's time limit, and a logoff that
// ends every wait at once.
#include "RecordingClient.h"
#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// An operation that a logoff ends while it waits, and what it leaves behind.
struct WaitCase {
    const char* name;
    std::function<void(RecordingClient&)> setUp;
    std::function<void(RecordingClient&)> operation;
    std::function<bool(RecordingClient&)> waiting; // true once the operation waits
    Lines statuses;                                // from the operation on
    Lines received;                                // by the server, from the operation on
    bool serverAnswersQuit = true;
};

void connect(RecordingClient& s) {
    s.ftp->Connect();
}

void loggedIn(RecordingClient& s) {
    s.ftp->Connect();
    s.statuses.clear();
}

// Runs the case's operation with a logoff once it waits and checks what both leave
// behind; returns how long the logoff took, in ms.
qint64 runWaitCase(RecordingClient& s, const WaitCase& c) {
    c.setUp(s);
    const size_t receivedBefore = s.server.received().size();
    std::string logoff = "not run";
    QElapsedTimer logoffTime;
    const auto poll = whenTrue([&] { return c.waiting(s); },
                               [&] {
                                   logoffTime.start();
                                   logoff = RecordingClient::failureOf([&] { s.ftp->Disconnect(); });
                               });
    EXPECT_EQ(RecordingClient::failureOf([&] { c.operation(s); }), RecordingClient::kCalledOff);
    const qint64 took = logoffTime.elapsed();
    EXPECT_EQ(logoff, "");
    EXPECT_EQ(s.statuses, c.statuses);
    EXPECT_EQ(Lines(s.server.received().begin() + long(receivedBefore), s.server.received().end()),
              c.received);
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_FALSE(s.ftp->Busy());
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    return took;
}

} // namespace

TEST(NMFTPGreeting, IsAwaitedForTheTimeOutThenTheConnectionCloses) {
    const struct {
        const char* name;
        ScriptedFtpServer::Reply greeting;
        bool loggedIn;
    } cases[] = {
        {"silent", {""}, false},
        {"later than the time-out of set-up", {"220 Slow but here.\r\n", 400}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient s;
        s.server.setGreeting(c.greeting);
        // The greeting has its own limit; a short TimeOut limits lookup and set-up only.
        s.ftp->TimeOut = 200;
        s.ftp->GreetingTimeOut = c.loggedIn ? 5000 : 300;
        const std::string failure = RecordingClient::failureOf([&] { s.ftp->Connect(); });
        EXPECT_EQ(s.ftp->Connected(), c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(s.connects, 1);
            continue;
        }
        EXPECT_EQ(failure,
                  "No greeting from 127.0.0.1 port " + std::to_string(s.server.port()) + " within 0.3 s.");
        EXPECT_EQ(s.statuses, Lines{"Disconnected"});
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_EQ(s.connects, 0);
        EXPECT_FALSE(s.ftp->Busy());
        EXPECT_TRUE(s.server.received().empty());
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}

TEST(NMFTPGreeting, ItsLimitIsSixtySecondsWhateverTheTimeOut) {
    TNMFTP ftp;
    ftp.TimeOut = 3000;
    EXPECT_EQ(ftp.GreetingTimeOut, 60000);
}

// Before anything was sent, and while QUIT is already out, nobody is left to say goodbye to.
TEST(NMFTPCallOff, LogoffEndsEachWaitAtOnceAndDropsTheConnection) {
    using Case = WaitCase;
    const std::string greeting = kGreeting[0];
    const Case cases[] = {
        {"greeting never comes", [](RecordingClient& s) { s.server.setGreeting({""}); }, connect,
         [](RecordingClient& s) { return s.server.clientConnected(); }, Lines{"Disconnected"}, Lines{}},
        {"no reply to QUIT",
         [&](RecordingClient& s) {
             loggedIn(s);
             s.server.on("QUIT", {""});
         },
         [](RecordingClient& s) { s.ftp->Disconnect(); },
         [](RecordingClient& s) { return s.server.hasReceived("QUIT"); }, Lines{"QUIT", "Disconnected"},
         Lines{"QUIT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient s;
        // The default limits would end these waits only after 20 s; nothing may wait for them.
        runWaitCase(s, c);
        // The client is ready for the next login.
        s.server.setGreeting({greeting});
        s.server.on("USER", {"331 Password required for bob.\r\n"});
        EXPECT_EQ(RecordingClient::failureOf([&] { s.ftp->Connect(); }), "");
        EXPECT_TRUE(s.ftp->Connected());
    }
}

// Once something was sent, a logoff during a wait says goodbye: QUIT goes out at once,
// ahead of the reply still owed, and the connection closes when the server has answered
// it or closed, or after kGoodbyeTimeOut.
TEST(NMFTPCallOff, LogoffWhileAReplyIsOwedSendsQuitAtOnce) {
    using Case = WaitCase;
    const Lines goodbye = {"QUIT", "221- Goodbye\r\n", "221\r\n"};
    const Case cases[] = {
        {"no reply to USER", [](RecordingClient& s) { s.server.on("USER", {""}); }, connect,
         [](RecordingClient& s) { return s.server.hasReceived("USER bob"); },
         concat({kGreeting, {"USER bob"}, goodbye}), Lines{"USER bob", "QUIT"}},
        {"no reply to a command",
         [&](RecordingClient& s) {
             loggedIn(s);
             s.server.on("SITE HANG", {""});
         },
         [](RecordingClient& s) { s.ftp->DoCommand("SITE HANG"); },
         [](RecordingClient& s) { return s.server.hasReceived("SITE HANG"); },
         concat({{"SITE HANG"}, goodbye}), Lines{"SITE HANG", "QUIT"}},
        // The goodbye ends the reply left open; the command does not take it for its own.
        {"multi-line reply stops halfway",
         [&](RecordingClient& s) {
             loggedIn(s);
             s.server.on("SITE HALF", {"200- first half\r\n"});
         },
         [](RecordingClient& s) { s.ftp->DoCommand("SITE HALF"); },
         [](RecordingClient& s) { return !s.statuses.empty() && s.statuses.back() == "200- first half\r\n"; },
         concat({{"SITE HALF", "200- first half\r\n"}, goodbye}), Lines{"SITE HALF", "QUIT"}},
        {"no reply to the command nor to QUIT",
         [&](RecordingClient& s) {
             loggedIn(s);
             s.server.on("SITE HANG", {""});
             s.server.on("QUIT", {""});
         },
         [](RecordingClient& s) { s.ftp->DoCommand("SITE HANG"); },
         [](RecordingClient& s) { return s.server.hasReceived("SITE HANG"); }, Lines{"SITE HANG", "QUIT"},
         Lines{"SITE HANG", "QUIT"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient s;
        const qint64 took = runWaitCase(s, c);
        if (c.serverAnswersQuit) {
            EXPECT_LT(took, TNMFTP::kGoodbyeTimeOut);
        } else {
            EXPECT_GE(took, TNMFTP::kGoodbyeTimeOut - 50);
        }
    }
}
