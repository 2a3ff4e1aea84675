// SPDX-License-Identifier: GPL-3.0-or-later
// Go to an item of the bar by typing: the list of every item with its group, narrowed by
// what is typed, Enter running the chosen one as a click does, Escape running nothing.
#include "platform/outlookbar/OutLookBarGoTo.h"
#include "BarFixture.h"

#include <QLineEdit>
#include <QListWidget>

namespace {

// Opens the list over a small bar, types into it and checks the rows shown and the clicks recorded
// after a choice. Four items in three groups give captions that match alone, in pairs or through
// their group's name. The chosen item does not run inside the key press: it runs from the event
// loop once the list has closed, so the tests look at the clicks both before and after pumping
// events.
class BarGoTo : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN");
        who = stored("itmWhosOnline", "Who's Online (compact)");
        whoLong = stored("itmWhosOnlineDetailed", "Who's Online (detailed)");
        kick = stored("itmKickUser", "Kick User", 1);
        group("Connection", {login});
        group("Information", {who, whoLong});
        group("User Management", {kick});
    }

    // Returns while the dialog is still open, so the caller can type into it. The caller closes
    // it, or sends a key that does.
    TOutLookBarGoTo* open() {
        auto* goTo = new TOutLookBarGoTo(bar, "Go to Command", window.get());
        goTo->open();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(goTo));
        return goTo;
    }

    // Types into the dialog as the operator does: the keys go to what has the focus.
    void type(TOutLookBarGoTo* goTo, const QString& text) { QTest::keyClicks(goTo->focusWidget(), text); }
    void key(TOutLookBarGoTo* goTo, Qt::Key k) { QTest::keyClick(goTo->focusWidget(), k); }

    QStringList handlers() const {
        QStringList names;
        for (const Click& c : clicks)
            names << c.handler;
        return names;
    }

    TAutoOutLookStoredItem *login = nullptr, *who = nullptr, *whoLong = nullptr, *kick = nullptr;
};

} // namespace

// A row reads as the caption followed by the group in brackets, and the typed words are looked for
// in both, in any order and letter case. With "manage kick" the first word is found in the group
// User Management and the second in the caption Kick User.
TEST_F(BarGoTo, TypingNarrowsTheListOfEveryItemWithItsGroup) {
    const struct {
        const char* typed;
        QStringList rows;
    } cases[] = {
        {"",
         {"LOGiN (Connection)", "Who's Online (compact) (Information)",
          "Who's Online (detailed) (Information)", "Kick User (User Management)"}},
        {"who", {"Who's Online (compact) (Information)", "Who's Online (detailed) (Information)"}},
        {"DETAILED", {"Who's Online (detailed) (Information)"}},
        {"user", {"Kick User (User Management)"}},
        {"manage kick", {"Kick User (User Management)"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TOutLookBarGoTo* goTo = open();
        type(goTo, c.typed);
        // The keys went to the widget with the focus, which is the list, yet the text must end up
        // in the filter field.
        EXPECT_EQ(goTo->filterField()->text(), c.typed);
        EXPECT_EQ(goTo->shownRows(), c.rows);
        // The first match is made current at once, so Enter has a row to run without an arrow key;
        // with no rows the current row is -1.
        EXPECT_EQ(goTo->list()->currentRow(), c.rows.isEmpty() ? -1 : 0);
        goTo->close();
    }
}

TEST_F(BarGoTo, EnterRunsTheChosenItemAfterTheListClosesAndEscapeRunsNothing) {
    const struct {
        const char* name;
        const char* typed;
        std::vector<Qt::Key> keys;
        QStringList handlers;
    } cases[] = {
        {"the first match", "who", {Qt::Key_Return}, {"itmWhosOnline"}},
        {"down to the next", "who", {Qt::Key_Down, Qt::Key_Return}, {"itmWhosOnlineDetailed"}},
        {"back up", "who", {Qt::Key_Down, Qt::Key_Up, Qt::Key_Enter}, {"itmWhosOnline"}},
        {"a typo mended", "kicx", {Qt::Key_Backspace, Qt::Key_K, Qt::Key_Return}, {"itmKickUser"}},
        {"no match", "zzz", {Qt::Key_Return}, {}},
        {"escape", "who", {Qt::Key_Escape}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clicks.clear();
        // The dialog is deleted after it closes, so it is held by a QPointer, which turns null
        // instead of dangling.
        QPointer<TOutLookBarGoTo> goTo = open();
        type(goTo, c.typed);
        for (const Qt::Key k : c.keys) {
            // An earlier key of the case may already have closed and deleted the dialog. In the
            // typo case "kicx" loses its last letter, K makes it "kick", and Return runs the one
            // match.
            if (goTo) key(goTo, k);
        }
        EXPECT_TRUE(clicks.empty()) << "ran before the list closed";
        if (!c.handlers.isEmpty()) {
            EXPECT_TRUE(!goTo || !goTo->isVisible()) << "the list stays open";
        }
        // Delivers the queued run. For Escape and for no match this also gives a wrongly queued
        // click the chance to show itself.
        pumpEvents();
        EXPECT_EQ(handlers(), c.handlers);
        if (goTo) goTo->close();
        // Waits for the deletion, so that no dialog of this case is left when the next one opens.
        ASSERT_TRUE(waitUntil([&] { return !goTo; }));
    }
}

TEST_F(BarGoTo, AnItemGoneWhileTheListWasOpenRunsNothing) {
    QPointer<TOutLookBarGoTo> goTo = open();
    type(goTo, "kick");
    // Takes away the group of the only matching row while that row is still current, so Return
    // meets a choice whose item is gone from the bar.
    bar->removeGroup(bar->group(2));
    key(goTo, Qt::Key_Return);
    pumpEvents();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(BarGoTo, TheListHasTheFocusAndANameSoAReaderTellsTheCurrentRow) {
    TOutLookBarGoTo* goTo = open();
    // The list keeps the focus even while text is typed, so moving the current row is announced;
    // the filter field gets its text without having the focus.
    EXPECT_EQ(goTo->focusWidget(), goTo->list());
    EXPECT_EQ(goTo->list()->accessibleName(), "Go to Command");
    EXPECT_EQ(goTo->filterField()->accessibleName(), "Go to Command");
    EXPECT_EQ(goTo->windowTitle(), "Go to Command");
    goTo->close();
}
