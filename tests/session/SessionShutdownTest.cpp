// SPDX-License-Identifier: GPL-3.0-or-later
// Closing the window while connected: the logoff comes first, before the history is cut
// and the settings are saved, and it ends even when the server stays silent.
#include "SessionFixture.h"
#include "platform/registry/RegIniFile.h"

namespace {
// Logs in through the window, then closes or destroys it and compares what the scripted server
// received with what reached the settings. SetUp checks that nothing is stored for TfrmMain yet,
// so settingsSaved can tell whether the save has already run, even when it is called from the
// server's onLine hook in the middle of a logoff.
bool settingsSaved() {
    TRegIniFile settings("Kolvenbra\\Settings");
    return !settings.ReadSectionNames("TfrmMain").empty();
}
} // namespace

class SessionShutdown : public SessionTest {
protected:
    void SetUp() override {
        pointAtServer();
        click(h->bbLogin);
        ASSERT_EQ(state(), "ONLINE");
        ASSERT_FALSE(settingsSaved());
    }
};

TEST_F(SessionShutdown, CloseLogsOffBeforeTheHistoryCutAndTheSave) {
    for (int i = 0; i < 12; ++i)
        h->CommandText->addItem(QString("WHO %1").arg(i));
    // Both start at values that fail the checks below, so a QUIT that never arrives cannot pass
    // unnoticed.
    int historyAtQuit = -1;
    bool savedAtQuit = true;
    // The server calls this before it queues the line for an answer, so both values are taken
    // ahead of the goodbye.
    server.onLine = [&](const std::string& line) {
        if (line != "QUIT") return;
        historyAtQuit = h->CommandText->count();
        savedAtQuit = settingsSaved();
    };
    ASSERT_TRUE(h.close());
    EXPECT_EQ(historyAtQuit, 12);
    EXPECT_FALSE(savedAtQuit);
    EXPECT_TRUE(settingsSaved());
    EXPECT_EQ(h->CommandText->count(), 10);
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }));
}

TEST_F(SessionShutdown, CloseEndsWhenTheServerNeverAnswersQuit) {
    server.on("QUIT", {""});
    h->FTP->TimeOut = 300;
    ASSERT_TRUE(h.close());
    EXPECT_TRUE(server.hasReceived("QUIT"));
    EXPECT_TRUE(settingsSaved());
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(SessionShutdown, CloseWhileACommandWaitsEndsThatCommand) {
    server.on("SITE HANG", {""});
    bool closed = false;
    server.onLine = [&](const std::string& line) {
        // The zero timer lets the server finish handling the line first; the close then runs
        // inside the wait that typeCommand is still in.
        if (line == "SITE HANG") QTimer::singleShot(0, [&] { closed = h.close(); });
    };
    typeCommand("HANG");
    EXPECT_TRUE(closed);
    // Logged off, not dropped: the server logs a logout.
    EXPECT_TRUE(server.hasReceived("QUIT"));
    // Skips the seven login lines, leaving the unanswered command and the logoff.
    EXPECT_EQ(memo().mid(kLoginLines.size()), QStringList{"SITE HANG"} + kLogoffLines);
    EXPECT_TRUE(settingsSaved());
    EXPECT_EQ(state(), "OFFLiNE");
    EXPECT_TRUE(h.dialogs().shown().empty());
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }));
}

TEST_F(SessionShutdown, DestroyingTheWindowWhileConnectedIsSafe) {
    h.destroy();
    EXPECT_TRUE(waitUntil([&] { return !server.clientConnected(); }));
}
