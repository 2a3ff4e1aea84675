// SPDX-License-Identifier: GPL-3.0-or-later
// File, "Keep Session Logs" in the real window: off at first, remembered beside the
// window's settings (never among them), and each login's lines in the site's log as the
// pane shows them, the password never; a log that cannot be written is told once.
#include "../session/SessionFixture.h"
#include "StateHome.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

namespace {

// Runs whole sessions in the window against the scripted server and compares the day's log file
// with what the pane showed and the server received. StateHome moves the logs to a temporary
// folder, chooseKeepSessionLogs() toggles logging through the File menu, and logTexts() turns the
// file into "sent ..." and "recv ..." strings to compare with lists built by withDirection() and
// loggedLogin(). Other tests recreate the window, since the stored choice and the removal of old
// logs take effect at its start.
std::vector<std::string> settingsNames() {
    return TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain");
}

// Gives lines the form logTexts() returns: "recv" with {"200-", "221"} becomes "recv 200-" and
// "recv 221".
std::vector<std::string> withDirection(const char* word, const QStringList& lines) {
    std::vector<std::string> out;
    for (const QString& line : lines)
        out.push_back(std::string(word) + " " + line.toStdString());
    return out;
}

// What the log holds of the fixture's login, as the pane shows it.
std::vector<std::string> loggedLogin() {
    // Entries 1 and 3 of kLoginLines are the commands, so they are written out here as sent; the
    // others are replies. PASS stands alone, without its argument.
    return {"recv " + kLoginLines[0].toStdString(), "sent USER admin",
            "recv " + kLoginLines[2].toStdString(), "sent PASS",
            "recv " + kLoginLines[4].toStdString(), "recv " + kLoginLines[5].toStdString(),
            "recv " + kLoginLines[6].toStdString()};
}

class WindowLog : public SessionTest {
protected:
    // Chooses File, "Keep Session Logs" with the keyboard, as the operator would.
    void chooseKeepSessionLogs() {
        h->activateWindow();
        QTest::keyClick(h->windowHandle(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(waitUntil([&] { return h->File1->isVisible(); }));
        h->File1->setActiveAction(h->KeepSessionLogs1);
        QTest::keyClick(h->File1, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !h->File1->isVisible(); }));
    }
    // Clicks the item of that caption in the bar's group, opening the group first.
    void clickItem(int group, const QString& caption) {
        // The group has to be active before the item's rectangle is asked for, because the click
        // goes to a position in the bar and not to the item.
        h->OutLookBar->setActiveGroupIndex(group);
        TAutoOutLookGroup* g = h->OutLookBar->group(group);
        // A missing group leaves g null, which skips the loop and ends in the failure below, as an
        // unknown caption does.
        for (int i = 0; g && i < g->itemCount(); ++i) {
            if (g->item(i)->Caption() != caption) continue;
            // Scrolls by the distance from the top item: item 5 with item 2 on top gives 3, and an
            // item above the top gives a negative number.
            h->OutLookBar->scrollItems(i - h->OutLookBar->TopItemIndex());
            QTest::mouseClick(h->OutLookBar, Qt::LeftButton, {},
                              h->OutLookBar->itemRect(g->item(i)).center());
            return;
        }
        ADD_FAILURE() << "no bar item " << caption.toStdString();
    }

    // Built after the SessionTest base and destroyed before it, so the variable points at the
    // temporary folder through SetUp, the test body and TearDown.
    StateHome home;
};

} // namespace

TEST_F(WindowLog, TheMenuItemComesBeforeExitAndIsOffAtFirst) {
    const QList<QAction*> items = h->File1->actions();
    const auto at = items.indexOf(h->KeepSessionLogs1);
    // indexOf gives -1 for a missing item, which would pass the "comes before Exit" check below,
    // so that case has to stop here.
    ASSERT_GE(at, 0);
    EXPECT_LT(at, items.indexOf(h->Exit1));
    EXPECT_EQ(h->KeepSessionLogs1->text(), "Keep Session Logs");
    EXPECT_TRUE(h->KeepSessionLogs1->isCheckable());
    EXPECT_FALSE(h->KeepSessionLogs1->isChecked());
    pointAtServer();
    click(h->bbLogin);
    typeCommand("WHO");
    click(h->bbLogoff);
    // With logging off, a full session must not even create the folder.
    EXPECT_FALSE(QFileInfo::exists(home.logs()));
}

TEST_F(WindowLog, ALoginItsCommandsAndLogoffAreLoggedWithThePasswordMasked) {
    chooseKeepSessionLogs();
    ASSERT_TRUE(h->KeepSessionLogs1->isChecked());
    pointAtServer();
    click(h->bbLogin);
    ASSERT_EQ(state(), "ONLINE");
    typeCommand("WHO");
    // This one scripted answer serves both ADDUSER commands below, which is why the log is
    // expected to say "User bob added." after carol's command too.
    server.on("SITE ADDUSER", {"200 User bob added.\r\n"});
    for (const char* answer : {"bob", "hunter22", "*@10.0.0.1"})
        h.dialogs().answerInput(answer);
    clickItem(1, "Add User");
    typeCommand("ADDUSER carol pw4carol *@10.0.0.2");
    click(h->bbLogoff);
    ASSERT_EQ(state(), "OFFLiNE");
    std::vector<std::string> expected = loggedLogin();
    for (const auto& part : {withDirection("sent", {"SITE WHO"}),
                             withDirection("recv", {"200- SITE WHO", "200-", "200 Command Successful."}),
                             withDirection("sent", {"SITE ADDUSER bob ******** *@10.0.0.1"}),
                             withDirection("recv", {"200 User bob added."}),
                             withDirection("sent", {"SITE ADDUSER carol ******** *@10.0.0.2"}),
                             withDirection("recv", {"200 User bob added."}), withDirection("sent", {"QUIT"}),
                             withDirection("recv", {"221- Goodbye", "221"})})
        expected.insert(expected.end(), part.begin(), part.end());
    const QString log = home.todaysLog("glftpd");
    EXPECT_EQ(logTexts(log), expected);
    // The server must get the real password: the masking belongs to the log and must not reach the
    // command that is sent.
    ASSERT_TRUE(server.hasReceived("SITE ADDUSER bob hunter22 *@10.0.0.1"));
    // The typed line stands in the pane as typed, in the log with its password masked.
    EXPECT_TRUE(memo().contains("SITE ADDUSER carol pw4carol *@10.0.0.2"));
    // Searches the raw bytes of the file, so a password would be found even on a line that does
    // not parse.
    for (const char* secret : {"secret", "hunter22", "pw4carol"})
        EXPECT_FALSE(fileBytes(log).contains(secret)) << secret;
    // Qt also reports the current user's rights as ReadUser and WriteUser. They are masked out on
    // both sides, which leaves read and write for the owner and nothing for group or others.
    EXPECT_EQ(QFileInfo(log).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner) &
                  ~(QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(QFileInfo(home.siteFolder("glftpd")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

TEST_F(WindowLog, TheChoiceIsRememberedBesideTheWindowsSettingsNeverAmongThem) {
    ASSERT_TRUE(h.close());
    const std::vector<std::string> before = settingsNames();
    h.recreate();
    chooseKeepSessionLogs();
    ASSERT_TRUE(h.close());
    EXPECT_EQ(settingsNames(), before);
    EXPECT_EQ(TRegIniFile(StoreLayout::kProgramKey)
                  .ReadString(StoreLayout::kOptionsKey, StoreLayout::kKeepSessionLogsValue, ""),
              "1");
    h.recreate();
    EXPECT_TRUE(h->KeepSessionLogs1->isChecked());
    // The recreated window starts with the item checked, so this choice turns it off, and the next
    // window has to start unchecked.
    chooseKeepSessionLogs();
    h.recreate();
    EXPECT_FALSE(h->KeepSessionLogs1->isChecked());
}

TEST_F(WindowLog, TurnedOnMidSessionTheRestIsLoggedAndTurnedOffNothingMore) {
    pointAtServer();
    click(h->bbLogin);
    typeCommand("ONE");
    chooseKeepSessionLogs();
    typeCommand("TWO");
    chooseKeepSessionLogs();
    typeCommand("THREE");
    // The comparison covers the whole file, so it also proves that the login, ONE and THREE left
    // nothing in it.
    EXPECT_EQ(logTexts(home.todaysLog("glftpd")),
              (std::vector<std::string>{"sent SITE TWO", "recv 200- SITE TWO", "recv 200-",
                                        "recv 200 Command Successful."}));
}

TEST_F(WindowLog, ALogThatCannotBeWrittenIsToldOnceAndTheSessionGoesOn) {
    chooseKeepSessionLogs();
    // A file where the site's folder belongs: no one can write there, root included.
    ASSERT_TRUE(QDir().mkpath(home.logs()));
    // Opening for writing creates the file but not its parent folders, hence the mkpath first.
    QFile taken(home.siteFolder("glftpd"));
    ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
    pointAtServer();
    click(h->bbLogin);
    EXPECT_EQ(state(), "ONLINE");
    EXPECT_TRUE(message().startsWith("The session log could not be opened")) << message().toStdString();
    EXPECT_TRUE(message().contains("the session goes on without it")) << message().toStdString();
    // Emptied so that a second report, on the next command, would show up in the check for an
    // empty panel below.
    h->MessagePanel()->clear();
    typeCommand("WHO");
    EXPECT_EQ(memo().mid(kLoginLines.size()),
              (QStringList{"SITE WHO", "200- SITE WHO", "200-", "200 Command Successful."}));
    EXPECT_EQ(message(), "");
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(WindowLog, OldLogsGoAtStart) {
    // The two files sit on either side of the default limit: 91 days old goes, 90 days old stays.
    // Both are created just now, so their age can come only from the date in the name.
    const QString old =
        QDir(home.siteFolder("glftpd")).filePath(DayLogFileName(QDate::currentDate().addDays(-91)));
    const QString kept =
        QDir(home.siteFolder("glftpd")).filePath(DayLogFileName(QDate::currentDate().addDays(-90)));
    ASSERT_TRUE(QDir().mkpath(home.siteFolder("glftpd")));
    for (const QString& path : {old, kept}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    h.recreate();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(kept));
    // With the limit lowered to 30 days, the 90-day-old file that survived the first start has to
    // go at the next one.
    TRegIniFile(StoreLayout::kProgramKey)
        .WriteString(StoreLayout::kOptionsKey, StoreLayout::kSessionLogDaysValue, "30");
    h.recreate();
    EXPECT_FALSE(QFileInfo::exists(kept));
}
