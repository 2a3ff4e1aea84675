// SPDX-License-Identifier: GPL-3.0-or-later
// Replies in the shapes servers give them: a preliminary 1yz reply before the final one,
// lines that come while nothing is awaited, and a line longer than the client's guard.
#include "SessionFixture.h"
#include "WaitUntil.h"

#include <QBuffer>

// Starts each test from a logged-in session and has the server answer in awkward shapes, then
// checks which lines the pane shows and which reply the command takes. afterLogin() cuts off the
// login lines so the tests can count from the first command. Several tests send a further command
// at the end, because a reply matched to the wrong command would show there.
class ServerReplyShapes : public SessionTest {
protected:
    void SetUp() override {
        pointAtServer();
        click(h->bbLogin);
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on
        // being online.
        ASSERT_EQ(state(), "ONLINE");
    }
    QStringList afterLogin() { return memo().mid(kLoginLines.size()); }
};

TEST_F(ServerReplyShapes, TheFinalReplyAfterA150DecidesAndBothAreShown) {
    server.on("SITE WIPE", {"150 Wiping, this takes a while.\r\n"});
    // The scripted answer ends with the 150. The 550 follows from a timer, so the client has the
    // preliminary reply on its own for a while and must go on waiting.
    server.onLine = [&](const std::string& line) {
        if (line.starts_with("SITE WIPE"))
            QTimer::singleShot(30, [&] { server.send("550 Wipe failed after all.\r\n"); });
    };
    typeCommand("WIPE old.release");
    EXPECT_EQ(afterLogin(), (QStringList{"SITE WIPE old.release", "150 Wiping, this takes a while.",
                                         "550 Wipe failed after all."}));
    EXPECT_EQ(h.dialogs().messages(), QStringList{"Failure"});
    EXPECT_EQ(h.dialogs().errors(), QStringList{"550 Wipe failed after all."});
    EXPECT_EQ(h->FTP->ReplyNumber(), 550);
    // The next command gets its own reply, not one left over.
    h.dialogs().clear();
    h->CommandText->setEditText("");
    typeCommand("WHO");
    EXPECT_EQ(afterLogin().mid(3),
              (QStringList{"SITE WHO", "200- SITE WHO", "200-", "200 Command Successful."}));
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(ServerReplyShapes, LinesThatComeWhileNothingWaitsAreShownAndAnswerNothing) {
    // "200 stray" has the form of a complete final reply. Were it kept for later, the WHO below
    // would take it as its answer.
    server.send("200- a line nobody asked for\r\n200 stray\r\n");
    ASSERT_TRUE(waitUntil([&] { return afterLogin().size() == 2; }));
    EXPECT_EQ(afterLogin(), (QStringList{"200- a line nobody asked for", "200 stray"}));
    typeCommand("WHO");
    EXPECT_EQ(afterLogin().mid(2),
              (QStringList{"SITE WHO", "200- SITE WHO", "200-", "200 Command Successful."}));
    // glftpd's idle timeout, then its close.
    server.send("421 Timeout (900 seconds): closing control connection.\r\n");
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return state() == "OFFLiNE"; }));
    EXPECT_EQ(memo().last(), "421 Timeout (900 seconds): closing control connection.");
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(ServerReplyShapes, ALineOfAMebibyteIsOneLineToShowFindCopyAndSave) {
    std::string line = "200-";
    // Adds numbered words until the line has at least 1,048,576 bytes, so it may run a few bytes
    // over.
    for (int i = 0; line.size() < (std::size_t(1) << 20); ++i)
        line += "user" + std::to_string(i) + " ";
    server.on("SITE BIG", {line + "  \r\n200 Command Successful.\r\n"});
    typeCommand("BIG");
    // The reply ends in spaces that the pane trims, so the expected text is trimmed too. Nothing
    // is cut at the front, so offsets stay the same.
    const QString whole = QString::fromLatin1(line.data(), qsizetype(line.size())).trimmed();
    ASSERT_EQ(afterLogin().size(), 3);
    EXPECT_EQ(afterLogin()[1], whole);
    EXPECT_EQ(afterLogin()[2], "200 Command Successful.");
    // A text across the first cut of the line is found on it.
    const int cut = 64 * 1024;
    // Ten characters from 65531 to 65540, five on each side of the cut at 65536.
    const QString across = whole.mid(cut - 5, 10);
    h->Memo->setSearch(across, true);
    ASSERT_TRUE(h->Memo->findFrom(0, 0, false));
    // The command "SITE BIG" takes the row right after the login lines, so the long line is one
    // row further.
    EXPECT_EQ(h->Memo->selectedMatch(), std::pair(int(kLoginLines.size()) + 1, int(whole.indexOf(across))));
    // Ending at column 0 of the next row takes in the line break, hence the "\n" in the expected
    // text.
    h->Memo->select(int(kLoginLines.size()) + 1, 0, int(kLoginLines.size()) + 2, 0);
    EXPECT_EQ(h->Memo->selectedText(), whole + "\n");
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    ASSERT_TRUE(h->Memo->writeShownText(saved));
    EXPECT_TRUE(saved.data().contains("\n" + whole.toLatin1() + "\n200 Command Successful.\n"));
}

TEST_F(ServerReplyShapes, AStrayLineNeverEndedIsShownAndTheNextCommandGetsItsReply) {
    h->FTP->ReplyTimeOut = 20000; // were the reply swallowed, the command would wait for this
    // The stray text has no line end. If it stayed in the buffer, the next reply would be joined
    // to it as "stray, never ended200- SITE TWO" and no longer start with its code.
    server.on("SITE ONE", {"200 One.\r\nstray, never ended"});
    typeCommand("ONE");
    h->CommandText->setEditText("");
    typeCommand("TWO");
    EXPECT_EQ(afterLogin(), (QStringList{"SITE ONE", "200 One.", "stray, never ended", "SITE TWO",
                                         "200- SITE TWO", "200-", "200 Command Successful."}));
    EXPECT_TRUE(h.dialogs().shown().empty());
}
