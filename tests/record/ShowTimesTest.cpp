// SPDX-License-Identifier: GPL-3.0-or-later
// View, "Show Times" in the real window: off at first, chosen with the keyboard,
// remembered beside the window's settings (never among them); the times are in a saved
// output while shown, never in a copy or a find.
#include "../session/SessionFixture.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "platform/widgets/MemoFindBar.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Drives the View menu of the window and checks where the line times turn up. chooseShowTimes()
// switches them by keyboard, and saved() writes the pane to a file and reads it back, so file,
// clipboard and find bar can be compared with the same pane. The last test closes and recreates
// the window to see the choice come back from the store. A timed line starts like "12:34:56.789 ",
// which is the form kTimed matches.
const QRegularExpression kTimed("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");

class ShowTimes : public SessionTest {
protected:
    // Chooses View, "Show Times" with the keyboard.
    void chooseShowTimes() {
        h->activateWindow();
        QTest::keyClick(h->windowHandle(), Qt::Key_V, Qt::AltModifier);
        // Return is sent to the menu itself, so the menu has to be open first. A failed ASSERT
        // ends this helper but not the test that called it, so a caller still has to check the
        // result.
        ASSERT_TRUE(waitUntil([&] { return h->View1->isVisible(); }));
        h->View1->setActiveAction(h->ShowTimes1);
        QTest::keyClick(h->View1, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return !h->View1->isVisible(); }));
    }
    QStringList saved() {
        const QString path = folder.filePath("out.txt");
        // The answer has to be in place before the trigger, which is what asks for the file name.
        h.dialogs().answerSaveFile(path);
        h->SaveOutput1->trigger();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The newline that ends the file would add an empty part; skipping empty parts keeps the
        // count equal to the pane's as long as the pane holds no blank line.
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QTemporaryDir folder;
};

} // namespace

TEST_F(ShowTimes, TheViewMenuOffersItOffAtFirstBetweenFileAndHelp) {
    const QList<QAction*> menus = h->MainMenu->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->menu(), h->File1);
    EXPECT_EQ(menus[1]->menu(), h->View1);
    EXPECT_EQ(menus[2]->menu(), h->Help1);
    EXPECT_EQ(h->View1->title(), "&View");
    EXPECT_EQ(h->ShowTimes1->text(), "Show Times");
    EXPECT_TRUE(h->ShowTimes1->isCheckable());
    EXPECT_FALSE(h->ShowTimes1->isChecked());
    EXPECT_FALSE(h->Memo->showTimes());
    // The pane's context menu keeps its three items.
    EXPECT_EQ(h->MemoPopup->actions(), (QList<QAction*>{h->CopyMemo, h->MemoFont, h->MemoColor}));
}

TEST_F(ShowTimes, TheTimesAreInTheSavedOutputNotInACopyOrAFind) {
    chooseShowTimes();
    ASSERT_TRUE(h->Memo->showTimes());
    pointAtServer();
    click(h->bbLogin);
    typeCommand("WHO");
    const QStringList lines = saved();
    ASSERT_EQ(lines.size(), memo().size());
    for (int i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(kTimed.match(lines[i]).hasMatch()) << lines[i].toStdString();
        // The time takes 12 characters and a space follows, so the pane's own text starts at index
        // 13.
        EXPECT_EQ(lines[i].mid(13), h->Memo->shownLine(i));
    }
    h->Memo->setFocus();
    QTest::keyClick(h->Memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(h->Memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), h->Memo->Lines().join('\n'));
    // A find for the time of the lines finds nothing of it.
    QTest::keyClick(h->Memo, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return h->FindBar->isVisible(); }));
    // Eight characters cover hours, minutes and seconds, as in "12:34:56".
    QTest::keyClicks(h->FindBar->field(), h->Memo->timeText(0).left(8));
    QTest::keyClick(h->FindBar->field(), Qt::Key_Return);
    EXPECT_EQ(h->Memo->selectedMatch(), std::nullopt);

    // The item is a toggle, so choosing it a second time turns the times off.
    chooseShowTimes();
    EXPECT_FALSE(h->Memo->showTimes());
    for (const QString& line : saved())
        EXPECT_FALSE(kTimed.match(line).hasMatch()) << line.toStdString();
}

TEST_F(ShowTimes, TheChoiceIsRememberedBesideTheWindowsSettingsNeverAmongThem) {
    ASSERT_TRUE(h.close());
    // Read after a close, so the names are those a run leaves behind without the choice being
    // made.
    const std::vector<std::string> before = TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain");
    h.recreate();
    chooseShowTimes();
    ASSERT_TRUE(h.close());
    EXPECT_EQ(TRegIniFile("Kolvenbra\\Settings").ReadSectionNames("TfrmMain"), before);
    EXPECT_EQ(TRegIniFile(StoreLayout::kProgramKey)
                  .ReadString(StoreLayout::kOptionsKey, StoreLayout::kShowTimesValue, ""),
              "1");
    h.recreate();
    EXPECT_TRUE(h->ShowTimes1->isChecked());
    EXPECT_TRUE(h->Memo->showTimes());
}
