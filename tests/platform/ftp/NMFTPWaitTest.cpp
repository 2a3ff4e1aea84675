// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against a server that goes silent: the greeting's time limit, and a logoff that
// ends every wait at once.
#include "RecordingClient.h"
#include "WaitUntil.h"

#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <string>

TEST(NMFTPGreeting, IsAwaitedForTheTimeOutThenTheConnectionCloses) {
    const struct {
        const char* name;
        ScriptedFtpServer::Reply greeting;
        bool loggedIn;
    } cases[] = {
        {"silent", {""}, false},
        {"late but in time", {"220 Slow but here.\r\n", 100}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingClient s;
        s.server.setGreeting(c.greeting);
        s.ftp->TimeOut = c.loggedIn ? 5000 : 300;
        const std::string failure = RecordingClient::failureOf([&] { s.ftp->Connect(); });
        EXPECT_EQ(s.ftp->Connected(), c.loggedIn);
        if (c.loggedIn) {
            EXPECT_EQ(failure, "");
            EXPECT_EQ(s.connects, 1);
            continue;
        }
        EXPECT_EQ(failure,
                  "No greeting from 127.0.0.1 port " + std::to_string(s.server.port()) + " within 300 ms");
        EXPECT_EQ(s.statuses, Lines{"Disconnected"});
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_EQ(s.connects, 0);
        EXPECT_FALSE(s.ftp->Busy());
        EXPECT_TRUE(s.server.received().empty());
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
    }
}

TEST(NMFTPCallOff, LogoffEndsEachWaitAtOnceAndDropsTheConnection) {
    struct Case {
        const char* name;
        std::function<void(RecordingClient&)> setUp;
        std::function<void(RecordingClient&)> operation;
        std::function<bool(RecordingClient&)> waiting; // true once the operation waits
        Lines statuses;                                // from the operation on
        Lines received;                                // by the server, from the operation on
    };
    auto connect = [](RecordingClient& s) { s.ftp->Connect(); };
    auto loggedIn = [](RecordingClient& s) {
        s.ftp->Connect();
        s.statuses.clear();
    };
    const std::string greeting = kGreeting[0];
    const Case cases[] = {
        {"greeting never comes", [](RecordingClient& s) { s.server.setGreeting({""}); }, connect,
         [](RecordingClient& s) { return s.server.clientConnected(); }, Lines{"Disconnected"}, Lines{}},
        {"no reply to USER", [](RecordingClient& s) { s.server.on("USER", {""}); }, connect,
         [](RecordingClient& s) { return s.server.hasReceived("USER bob"); },
         Lines{greeting, "USER bob", "Disconnected"}, Lines{"USER bob"}},
        {"multi-line reply stops halfway",
         [&](RecordingClient& s) {
             loggedIn(s);
             s.server.on("SITE HALF", {"200- first half\r\n"});
         },
         [](RecordingClient& s) { s.ftp->DoCommand("SITE HALF"); },
         [](RecordingClient& s) { return !s.statuses.empty() && s.statuses.back() == "200- first half\r\n"; },
         Lines{"SITE HALF", "200- first half\r\n", "Disconnected"}, Lines{"SITE HALF"}},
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
        c.setUp(s);
        const size_t receivedBefore = s.server.received().size();
        std::string logoff = "not run";
        const auto poll =
            whenTrue([&] { return c.waiting(s); },
                     [&] { logoff = RecordingClient::failureOf([&] { s.ftp->Disconnect(); }); });
        // The default limits would end these waits only after 20 s; nothing may wait for them.
        EXPECT_EQ(RecordingClient::failureOf([&] { c.operation(s); }), RecordingClient::kCalledOff);
        EXPECT_EQ(logoff, "");
        EXPECT_EQ(s.statuses, c.statuses);
        EXPECT_EQ(Lines(s.server.received().begin() + long(receivedBefore), s.server.received().end()),
                  c.received);
        EXPECT_FALSE(s.ftp->Connected());
        EXPECT_FALSE(s.ftp->Busy());
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_TRUE(waitUntil([&] { return !s.server.clientConnected(); }));
        // The client is ready for the next login.
        s.server.setGreeting({greeting});
        s.server.on("USER", {"331 Password required for bob.\r\n"});
        EXPECT_EQ(RecordingClient::failureOf([&] { s.ftp->Connect(); }), "");
        EXPECT_TRUE(s.ftp->Connected());
    }
}
