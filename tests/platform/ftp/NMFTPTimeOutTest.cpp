// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's limit on the wait for each reply: off by default, and when set, a reply that
// does not come in time fails the operation and closes the connection.
#include "RecordingClient.h"
#include "WaitUntil.h"

#include <QTimer>
#include <gtest/gtest.h>

TEST(NMFTPTimeOut, ACommandWithoutAReplyFailsWithinTheReplyLimitAndCloses) {
    RecordingClient c;
    c.ftp->ReplyTimeOut = 300;
    c.ftp->Connect();
    ASSERT_TRUE(c.ftp->Connected());
    c.server.on("SITE HANG", {""});
    EXPECT_EQ(RecordingClient::failureOf([&] { c.ftp->DoCommand("SITE HANG", "SITE H***"); }),
              "No reply to SITE H*** within 300 ms");
    EXPECT_FALSE(c.ftp->Connected());
    EXPECT_FALSE(c.ftp->Busy());
    EXPECT_TRUE(waitUntil([&] { return !c.server.clientConnected(); }));
}

TEST(NMFTPTimeOut, TheLimitCountsForEachReplyNotForTheWholeSession) {
    RecordingClient c;
    c.ftp->ReplyTimeOut = 1000;
    c.ftp->Connect();
    c.server.on("SITE SLOW", {"200 Done.\r\n", 600});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(RecordingClient::failureOf([&] { c.ftp->DoCommand("SITE SLOW"); }), "") << i;
    EXPECT_TRUE(c.ftp->Connected());
}

TEST(NMFTPTimeOut, LoginRepliesAreLimitedToo) {
    RecordingClient c;
    c.ftp->ReplyTimeOut = 300;
    c.server.on("PASS", {""});
    EXPECT_EQ(RecordingClient::failureOf([&] { c.ftp->Connect(); }), "No reply to PASS  within 300 ms");
    EXPECT_FALSE(c.ftp->Connected());
}
