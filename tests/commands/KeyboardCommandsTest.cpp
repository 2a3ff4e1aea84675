// SPDX-License-Identifier: GPL-3.0-or-later
// Every bar command from the keyboard alone: Shift+Tab from LOGiN onto the bar, the arrows
// and Enter to a group and an item, and Ctrl+K's Go to Command, against the scripted
// server, with the same prompts and guard as a click.
#include "CommandsFixture.h"
#include "platform/outlookbar/OutLookBarGoTo.h"
#include "platform/widgets/Memo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

class KeyboardCommands : public CommandsTest {
protected:
    void type(const std::vector<Qt::Key>& keys) {
        for (const Qt::Key k : keys)
            QTest::keyClick(QApplication::focusWidget(), k);
    }
    void typeIn(QWidget* w, QKeyCombination k) { QTest::keyClick(w, k.key(), k.keyboardModifiers()); }

    // Onto the bar as the operator gets there: from LOGiN, first in the page's Tab order.
    void ontoTheBar() {
        h->bbLogin->setFocus();
        ASSERT_TRUE(waitUntil([this] { return h->bbLogin->hasFocus(); }));
        typeIn(h->bbLogin, QKeyCombination(Qt::ShiftModifier, Qt::Key_Backtab));
        ASSERT_TRUE(bar()->hasFocus());
    }

    TOutLookBarGoTo* goTo() { return h->findChild<TOutLookBarGoTo*>("GoToCommand"); }
};

const Qt::Key Down = Qt::Key_Down, Enter = Qt::Key_Return;

} // namespace

TEST_F(KeyboardCommands, KickUserFromTheKeyboardAsksAndSends) {
    logIn();
    h.dialogs().answerInput("bob");
    ontoTheBar();
    // The open group's header, its two items, then the next header; Kick User is the
    // seventh item of "User Management".
    type({Down, Down, Down, Enter});
    ASSERT_EQ(bar()->ActiveGroupIndex(), 1);
    type({Down, Down, Down, Down, Down, Down, Down});
    EXPECT_EQ(bar()->group(1)->item(bar()->keyPlace().item)->Caption(), "Kick User");
    type({Enter});
    ASSERT_EQ(h.dialogs().prompts(), QStringList{"User to kick?"});
    EXPECT_EQ(takeSent(), std::vector<std::string>{"SITE KICK bob"});
}

TEST_F(KeyboardCommands, TheNotConnectedGuardHoldsForTheKeyboardToo) {
    ontoTheBar();
    type({Down, Down, Down, Enter, Down, Down, Down, Down, Down, Down, Down, Enter});
    ASSERT_EQ(h.dialogs().shown().size(), 1u);
    EXPECT_EQ(h.dialogs().shown()[0].text, kNotConnected);
    EXPECT_TRUE(h.dialogs().prompts().isEmpty());
}

TEST_F(KeyboardCommands, CtrlKFindsACommandFromAnyControlOfTheWindow) {
    logIn();
    // From a line edit too, which would take Ctrl+K to delete to its end.
    QWidget* from[] = {h->bbLogin, h->Hostname, h->CommandText->lineEdit(), bar()};
    for (QWidget* w : from) {
        SCOPED_TRACE(w->objectName().toStdString());
        if (w == h->CommandText->lineEdit()) h->PageControl1->setCurrentWidget(h->TabSheet2);
        h->activateWindow();
        ASSERT_TRUE(waitUntil([this] { return h->isActiveWindow(); }));
        w->setFocus();
        ASSERT_TRUE(waitUntil([w] { return w->hasFocus(); }));
        typeIn(w, QKeyCombination(Qt::ControlModifier, Qt::Key_K));
        ASSERT_TRUE(waitUntil([this] { return goTo() && QApplication::focusWidget() == goTo()->list(); }));
        QTest::keyClicks(QApplication::focusWidget(), "who");
        EXPECT_EQ(goTo()->shownRows().value(0), "Who's Online (compact) (Information)");
        type({Enter});
        std::vector<std::string> sent;
        EXPECT_TRUE(waitUntil([&] {
            for (std::string& line : takeSent())
                sent.push_back(std::move(line));
            return !sent.empty();
        }));
        EXPECT_EQ(sent, std::vector<std::string>{"SITE WHO"});
        ASSERT_TRUE(waitUntil([this] { return !goTo(); }));
    }
}

TEST_F(KeyboardCommands, F6MovesAmongTheBarThePageAndThePane) {
    h->bbLogin->setFocus();
    ASSERT_TRUE(waitUntil([this] { return h->bbLogin->hasFocus(); }));
    const struct {
        QKeyCombination key;
        QWidget* focus;
        QWidget* page;
    } steps[] = {
        {Qt::Key_F6, h->Memo, h->TabSheet2},
        {Qt::Key_F6, bar(), h->TabSheet2},
        {Qt::Key_F6, h->CommandText, h->TabSheet2},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_F6), bar(), h->TabSheet2},
        {QKeyCombination(Qt::ShiftModifier, Qt::Key_F6), h->Memo, h->TabSheet2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.focus->objectName().toStdString());
        typeIn(QApplication::focusWidget(), s.key);
        EXPECT_TRUE(waitUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus == s.focus || s.focus->isAncestorOf(focus);
        })) << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(h->PageControl1->currentWidget(), s.page);
    }
    // Back on the first page, the page's region is where its focus last was.
    h->PageControl1->setCurrentWidget(h->TabSheet1);
    h->Password->setFocus();
    bar()->setFocus();
    ASSERT_TRUE(waitUntil([&] { return bar()->hasFocus(); }));
    typeIn(bar(), Qt::Key_F6);
    EXPECT_TRUE(waitUntil([&] { return h->Password->hasFocus(); }));
}
