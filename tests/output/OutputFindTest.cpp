// SPDX-License-Identifier: GPL-3.0-or-later
// The output pane's find bar in the real window, driven by keys: opening on the Output
// page only, incremental search, stepping both ways with wrapping, match case, the count,
// highlighting, and Escape handing the focus and the match back to the pane.
#include "form/FormHarness.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/MemoFindBar.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Must equal the pane's own match colour, since highlighted() compares pixels exactly.
const QColor kMatchColor(255, 214, 0);

// glftpd's box of users: three rows hold "user" in some letter case, one inside colours.
const char* const kReply[] = {
    "200- Who's online",       "200- | \x1b[1;32muser1\x1b[0m | idle   |",
    "200- | User2 | upload |", "200- | user3 | idle   |",
    "200 Command Successful.",
};

class OutputFind : public ::testing::Test {
protected:
    void SetUp() override {
        h->PageControl1->setCurrentWidget(h->TabSheet2);
        for (const char* line : kReply)
            h->Memo->append(QString::fromLatin1(line));
        pumpEvents();
        h->Memo->setFocus();
        // Keys go to whichever widget has the focus, so a test must not begin before the pane has
        // it.
        ASSERT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
    }

    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
    }
    void open() {
        key(Qt::Key_F, Qt::ControlModifier);
        ASSERT_TRUE(h->FindBar->isVisible());
    }
    void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // The selected match's line, -1 when none is selected.
    int matchLine() { return h->Memo->selectedMatch() ? h->Memo->selectedMatch()->first : -1; }
    // Polled, as the count may come later than the selected match.
    bool counted(const QString& text) {
        return waitUntil([&] { return h->FindBar->count()->text() == text; });
    }
    // Whether a row of the pane shows the match colour.
    bool highlighted(int line) {
        const QImage picture = h->Memo->viewport()->grab().toImage();
        const int lineHeight = int(std::ceil(QFontMetricsF(h->Memo->font()).lineSpacing()));
        const int y = (line - h->Memo->topLine()) * lineHeight + lineHeight / 2;
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == kMatchColor) return true;
        return false;
    }

    FormHarness h;
};

} // namespace

TEST_F(OutputFind, CtrlFOpensTheBarOnlyWhileTheOutputPageIsShown) {
    h->PageControl1->setCurrentWidget(h->TabSheet1);
    h->SiteName->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->SiteName->hasFocus(); }));
    key(Qt::Key_F, Qt::ControlModifier);
    EXPECT_FALSE(h->FindBar->isVisible());

    h->PageControl1->setCurrentWidget(h->TabSheet2);
    // The page shown decides, not the focus in the pane: the command field is enough.
    h->CommandText->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->CommandText->hasFocus(); }));
    open();
    EXPECT_TRUE(h->FindBar->field()->hasFocus());
    EXPECT_GT(h->FindBar->geometry().top(), h->Memo->geometry().top()) << "the bar sits below the pane";
    EXPECT_EQ(h->Memo->actions().size(), 1) << "the pane's own shortcuts stay as they were";
}

TEST_F(OutputFind, TypingFindsAsItGoesCountsAndHighlightsEveryMatch) {
    open();
    type("us");
    EXPECT_EQ(matchLine(), 1);
    EXPECT_EQ(h->Memo->selectedText(), "us");
    // The rest of the word extends the match from where it began and does not step on to the next
    // line.
    type("er");
    EXPECT_EQ(matchLine(), 1);
    EXPECT_EQ(h->Memo->selectedText(), "user");
    EXPECT_TRUE(counted("1 of 3"));
    // The selected match is drawn as the selection, the others in the match colour.
    EXPECT_FALSE(highlighted(0));
    EXPECT_FALSE(highlighted(1));
    EXPECT_TRUE(highlighted(2));
    EXPECT_TRUE(highlighted(3));

    type("1 |");
    EXPECT_EQ(h->Memo->selectedText(), "user1 |") << "the colour codes are not part of the shown text";
    EXPECT_TRUE(counted("1 of 1"));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    EXPECT_TRUE(counted("1 of 3"));
    EXPECT_TRUE(highlighted(2));
    type("x");
    EXPECT_EQ(h->FindBar->count()->text(), "No matches");
    EXPECT_FALSE(highlighted(2));
    // After a search without a match the place is kept: the count is back at the first match, not
    // the next.
    key(Qt::Key_Backspace);
    EXPECT_TRUE(counted("1 of 3"));
}

TEST_F(OutputFind, EnterAndF3StepForwardShiftStepsBackAndBothWrap) {
    open();
    type("user");
    ASSERT_TRUE(counted("1 of 3"));
    // Each step starts from the line the one before it reached, beginning at 1, so the order
    // matters: Key_Enter wraps from 3 to 1, and Shift+Return from 1 back to 3.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int line;
        const char* count;
    } steps[] = {
        {Qt::Key_Return, Qt::NoModifier, 2, "2 of 3"},    {Qt::Key_F3, Qt::NoModifier, 3, "3 of 3"},
        {Qt::Key_Enter, Qt::NoModifier, 1, "1 of 3"},     {Qt::Key_Return, Qt::ShiftModifier, 3, "3 of 3"},
        {Qt::Key_F3, Qt::ShiftModifier, 2, "2 of 3"},     {Qt::Key_F3, Qt::ShiftModifier, 1, "1 of 3"},
        {Qt::Key_Return, Qt::ShiftModifier, 3, "3 of 3"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(QKeySequence(s.key | s.modifiers).toString().toStdString());
        key(s.key, s.modifiers);
        EXPECT_EQ(matchLine(), s.line);
        EXPECT_TRUE(counted(s.count));
    }
    QTest::mouseClick(h->FindBar->previousButton(), Qt::LeftButton);
    EXPECT_EQ(matchLine(), 2);
    QTest::mouseClick(h->FindBar->nextButton(), Qt::LeftButton);
    EXPECT_EQ(matchLine(), 3);

    // F3 works from the pane too.
    h->Memo->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
    key(Qt::Key_F3);
    EXPECT_EQ(matchLine(), 1);
}

TEST_F(OutputFind, MatchCaseNarrowsTheMatches) {
    open();
    type("User");
    EXPECT_TRUE(counted("1 of 3"));
    QTest::mouseClick(h->FindBar->matchCase(), Qt::LeftButton);
    EXPECT_TRUE(counted("1 of 1"));
    EXPECT_EQ(matchLine(), 2);
    EXPECT_EQ(h->Memo->selectedText(), "User");
    QTest::mouseClick(h->FindBar->matchCase(), Qt::LeftButton);
    EXPECT_TRUE(counted("2 of 3")) << "the search goes on from the selected match";
}

TEST_F(OutputFind, EscapeClosesGivesThePaneTheFocusAndCtrlCCopiesTheMatch) {
    open();
    type("idle");
    key(Qt::Key_Return);
    ASSERT_EQ(matchLine(), 3);
    key(Qt::Key_Escape);
    EXPECT_FALSE(h->FindBar->isVisible());
    // The focus must have arrived before Ctrl+C is sent, or the key would go elsewhere.
    EXPECT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
    EXPECT_FALSE(highlighted(1)) << "closing ends the highlighting";
    // Emptied so that an earlier text cannot pass for the copy.
    QGuiApplication::clipboard()->clear();
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "idle");

    // Opening again shows the text selected and finds it again from the selection.
    open();
    EXPECT_EQ(h->FindBar->field()->selectedText(), "idle");
    EXPECT_TRUE(counted("2 of 2"));
    QTest::mouseClick(h->FindBar->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(h->FindBar->isVisible());
    EXPECT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
}

TEST_F(OutputFind, AMatchFarDownIsScrolledIntoViewAndNewLinesAreCounted) {
    for (int i = 0; i < 3000; ++i)
        h->Memo->append(QString("200- filler %1").arg(i));
    h->Memo->append("200- the needle");
    pumpEvents();
    // Starts from the top, so that the match lies far below the view and has to be scrolled to.
    key(Qt::Key_Home, Qt::ControlModifier);
    ASSERT_EQ(h->Memo->topLine(), 0);
    open();
    type("needle");
    // Five replies, 3000 fillers and the needle make 3006 lines, so this is 3005. The checks below
    // want it no higher than the top line and less than a page below it: with pages of 30 rows, a
    // top line from 2976 to 3005.
    const int line = h->Memo->lineCount() - 1;
    EXPECT_EQ(matchLine(), line);
    EXPECT_LE(h->Memo->topLine(), line);
    EXPECT_GT(h->Memo->topLine() + h->Memo->verticalScrollBar()->pageStep(), line);
    EXPECT_TRUE(counted("1 of 1"));
    EXPECT_EQ(h->Memo->selectedText(), "needle");

    // No key is pressed: the open bar has to count the new line by itself while the first match
    // stays the current one.
    h->Memo->append("200- another needle");
    EXPECT_TRUE(counted("1 of 2"));
}
