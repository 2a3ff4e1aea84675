// SPDX-License-Identifier: GPL-3.0-or-later
// A server that accepts and then stays silent: the greeting is given up on after its
// limit, and LOGOFF or closing the window ends every wait, with a goodbye once something
// was sent.
#include "SessionFixture.h"
#include "platform/registry/RegIniFile.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>

// Drives the window against a server that goes quiet at a chosen point and checks what the
// operator is left with: memo, state, dialogs, cursor and buttons. The first test lets the
// greeting limit run out by itself. The second crosses a table of waits with a table of ways out,
// with a new window and server for each pair. A poll armed before the blocking call acts once the
// wait is reached, and the time from that act to the call's return is measured.
TEST(SilentServer, NoGreetingWithinTheTimeOutFailsTheLoginNamingTheServer) {
    SessionWindow w;
    w.pointAtServer();
    // An empty text sends nothing, so the connection is accepted and stays open without a
    // greeting.
    w.server.setGreeting({""});
    w.h->FTP->GreetingTimeOut = 300;
    w.click(w.h->bbLogin);
    EXPECT_EQ(w.h.dialogs().errors(),
              QStringList{QString("No greeting from 127.0.0.1 port %1 within 0.3 s.").arg(w.server.port())});
    EXPECT_EQ(w.memo(), QStringList{"Disconnected"});
    EXPECT_EQ(w.state(), "OFFLiNE");
    EXPECT_FALSE(w.onOutputPage());
    EXPECT_FALSE(w.h->FTP->Connected());
    EXPECT_FALSE(w.hourglass());
    EXPECT_TRUE(waitUntil([&] { return !w.server.clientConnected(); }));
}

TEST(SilentServer, LogoffOrCloseEndsEveryWaitInTime) {
    // One kind of wait: setUp leads up to it, start enters it and blocks, and waiting tells from
    // visible effects that it has been reached. The memo and quits are what must be found
    // afterwards.
    struct Phase {
        const char* name;
        std::function<void(SessionWindow&)> setUp;
        std::function<void(SessionWindow&)> start; // returns once its wait has ended
        std::function<bool(SessionWindow&)> waiting;
        QStringList memo;
        int quits;           // QUIT lines the server received
        bool closes = false; // the wait is the close's own
    };
    // A failed ASSERT_EQ leaves only this lambda, so the failure is recorded but the case carries
    // on.
    auto logIn = [](SessionWindow& w) {
        w.click(w.h->bbLogin);
        ASSERT_EQ(w.state(), "ONLINE");
    };
    const Phase phases[] = {
        {"greeting never comes",
         [](SessionWindow& w) { w.server.setGreeting({""}); },
         [](SessionWindow& w) { w.click(w.h->bbLogin); },
         [](SessionWindow& w) { return w.server.clientConnected(); },
         {"Disconnected"},
         0},
        {"multi-line reply stops halfway",
         [&](SessionWindow& w) {
             logIn(w);
             // The dash after 200 opens a multi-line reply, and no closing "200 " line follows, so
             // the client goes on waiting.
             w.server.on("SITE HALF", {"200- first half\r\n"});
         },
         [](SessionWindow& w) { w.typeCommand("HALF"); },
         [](SessionWindow& w) { return w.memo().contains("200- first half"); },
         kLoginLines + QStringList{"SITE HALF", "200- first half"} + kLogoffLines, 1},
        {"command never answered",
         [&](SessionWindow& w) {
             logIn(w);
             w.server.on("SITE HANG", {""});
         },
         [](SessionWindow& w) { w.typeCommand("HANG"); },
         [](SessionWindow& w) { return w.server.hasReceived("SITE HANG"); },
         kLoginLines + QStringList{"SITE HANG"} + kLogoffLines, 1},
        {"no reply to QUIT",
         [&](SessionWindow& w) {
             logIn(w);
             w.server.on("QUIT", {""});
         },
         [](SessionWindow& w) { w.click(w.h->bbLogoff); },
         [](SessionWindow& w) { return w.server.hasReceived("QUIT"); },
         kLoginLines + QStringList{"QUIT", "Disconnected"}, 1},
        {"close awaits the reply to QUIT",
         [&](SessionWindow& w) {
             logIn(w);
             w.server.on("QUIT", {""});
         },
         [](SessionWindow& w) { EXPECT_TRUE(w.h.close()); },
         [](SessionWindow& w) { return w.server.hasReceived("QUIT"); },
         kLoginLines + QStringList{"QUIT", "Disconnected"}, 1, true},
    };
    const struct {
        const char* name;
        std::function<void(SessionWindow&)> act;
        bool closes;
    } ways[] = {
        {"LOGOFF button", [](SessionWindow& w) { w.click(w.h->bbLogoff); }, false},
        {"LOGOFF bar item", [](SessionWindow& w) { w.clickBar("LOGOFF"); }, false},
        {"window closed", [](SessionWindow& w) { EXPECT_TRUE(w.h.close()); }, true},
    };
    // Five phases by three ways make fifteen pairs; one is skipped, so fourteen run.
    for (const Phase& p : phases) {
        for (const auto& way : ways) {
            // Qt takes no second close while the window is closing; LOGOFF is the way out.
            if (p.closes && way.closes) continue;
            SCOPED_TRACE(std::string(p.name) + ", " + way.name);
            SessionWindow w;
            w.pointAtServer();
            p.setUp(w);
            bool acted = false;
            QElapsedTimer sinceAct;
            // Has to be armed before start, which returns only when its wait is over; the act must
            // come from inside that wait.
            const auto poll = whenTrue([&] { return p.waiting(w); },
                                       [&] {
                                           acted = true;
                                           // Started ahead of the act, because the act may itself
                                           // wait for the goodbye.
                                           sinceAct.start();
                                           way.act(w);
                                       });
            // Without a way out these waits would last 20 s, or for ever.
            p.start(w);
            // If the wait was never reached, the clock never started and the elapsed time below
            // means nothing.
            EXPECT_TRUE(acted);
            EXPECT_LT(sinceAct.elapsed(), TNMFTP::kGoodbyeTimeOut);
            EXPECT_EQ(w.memo(), p.memo);
            // Where QUIT is already on its way, LOGOFF or the close is a second request to leave,
            // yet the count must stay 1.
            EXPECT_EQ(std::count(w.server.received().begin(), w.server.received().end(), "QUIT"), p.quits);
            EXPECT_EQ(w.state(), "OFFLiNE");
            EXPECT_FALSE(w.h->FTP->Connected());
            EXPECT_TRUE(w.h.dialogs().shown().empty());
            EXPECT_FALSE(w.hourglass());
            if (way.closes || p.closes) {
                EXPECT_FALSE(w.h->isVisible());
                EXPECT_FALSE(TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain").empty());
            } else {
                EXPECT_TRUE(w.h->bbLogin->isEnabled());
            }
            // The server runs in this thread, so it notices the lost client only once events are
            // processed.
            EXPECT_TRUE(waitUntil([&] { return !w.server.clientConnected(); }));
        }
    }
}
