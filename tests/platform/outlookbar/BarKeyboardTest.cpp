// SPDX-License-Identifier: GPL-3.0-or-later
// The bar from the keyboard alone: a Tab stop whose place moves over the headers and the
// open group's items in the order they show, Enter and Space doing what a click does, and
// the context menu opening over the place.
#include "AccessibleTree.h"
#include "BarFixture.h"

#include <QLineEdit>

namespace {

using Place = TAutoOutLookBar::KeyPlace;

// Sends synthetic key events to a bar shown in a window, then reads back where the keyboard place
// is, which group is open and which clicks were recorded. The fixture fills the bar with three
// groups and gives it the focus; the tests type through one helper and compare places written as a
// pair of group index and item index, where item -1 is the group's header. The place and the open
// group are separate state: moving over a header leaves its group closed until Enter or Space is
// pressed there.
class BarKeys : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN");
        logoff = stored("itmLogoff", "LOGOFF");
        kick = stored("itmKickUser", "Kick User", 1);
        group("Connection", {login, logoff});
        group("User Management", {kick});
        group("Other", {logoff});
        bar->setFocus();
        // The focus may arrive only after events are handled, so it is waited for. A failed
        // assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(waitUntil([this] { return bar->hasFocus(); }));
    }

    // A plain Qt::Key converts to a QKeyCombination, so bare keys and keys with modifiers can
    // stand in the same list.
    void keys(const std::vector<QKeyCombination>& typed) {
        for (const QKeyCombination k : typed)
            QTest::keyClick(bar, k.key(), k.keyboardModifiers());
    }

    QStringList handlers() const {
        QStringList names;
        for (const Click& c : clicks)
            names << c.handler;
        return names;
    }

    TAutoOutLookStoredItem* login = nullptr;
    TAutoOutLookStoredItem* logoff = nullptr;
    TAutoOutLookStoredItem* kick = nullptr;
};

const Qt::Key Up = Qt::Key_Up, Down = Qt::Key_Down, Enter = Qt::Key_Return, Space = Qt::Key_Space,
              Home = Qt::Key_Home, End = Qt::Key_End;

} // namespace

TEST_F(BarKeys, ArrowsWalkTheHeadersAndTheOpenGroupsItemsAndEnterDoesWhatAClickDoes) {
    const struct {
        const char* name;
        std::vector<QKeyCombination> typed;
        Place place;
        int open;
        QStringList handlers;
    } cases[] = {
        {"at first on the open group's header", {}, {0, -1}, 0, {}},
        {"down to the first item", {Down}, {0, 0}, 0, {}},
        {"down past the items to the next header", {Down, Down, Down}, {1, -1}, 0, {}},
        {"up from the first item to its header", {Down, Up}, {0, -1}, 0, {}},
        {"up at the top stays", {Up, Up}, {0, -1}, 0, {}},
        {"end on the last header", {End}, {2, -1}, 0, {}},
        {"home back to the first", {End, Home}, {0, -1}, 0, {}},
        {"enter runs the item", {Down, Down, Enter}, {0, 1}, 0, {"itmLogoff"}},
        {"space runs the item too", {Down, Space}, {0, 0}, 0, {"itmLogin"}},
        {"enter on a header opens its group", {End, Up, Enter}, {1, -1}, 1, {}},
        {"the opened group's items come next", {End, Up, Enter, Down, Enter}, {1, 0}, 1, {"itmKickUser"}},
        {"space opens a group", {End, Space, Up}, {1, -1}, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one bar, so each starts again with group 0 open. The empty place must
        // read as the first header: the first case types nothing and expects {0, -1}.
        bar->setActiveGroupIndex(0);
        bar->setKeyPlace({});
        clicks.clear();
        keys(c.typed);
        EXPECT_EQ(bar->keyPlace(), c.place);
        // In the last case End goes to {2, -1}, Space opens group 2, and Up lands on {1, -1} while
        // group 2 stays open.
        EXPECT_EQ(bar->ActiveGroupIndex(), c.open);
        EXPECT_EQ(handlers(), c.handlers);
    }
}

TEST_F(BarKeys, AClickedItemRunsWithTheBarAsSenderAsAMouseClickDoes) {
    keys({Down, Enter});
    // No events are pumped after the keys, so the item must have run by the time the key press
    // returns.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].sender, bar);
    EXPECT_EQ(clicks[0].item, bar->group(0)->item(0));
}

TEST_F(BarKeys, ThePlaceFollowsTheBarWhenItsGroupsChange) {
    keys({End});
    // The place is on the group being removed, at {2, -1}, and must fall back to the last header
    // left.
    bar->removeGroup(bar->group(2));
    EXPECT_EQ(bar->keyPlace(), (Place{1, -1}));
    keys({Home, Down});
    // The place is on item 0 of this group; with its items gone it drops to the group's own
    // header.
    bar->group(0)->clearItems();
    EXPECT_EQ(bar->keyPlace(), (Place{0, -1}));
    bar->clearGroups();
    // With no groups left there is not even a header, so both indexes are -1.
    EXPECT_EQ(bar->keyPlace(), (Place{-1, -1}));
    keys({Down, Enter}); // nothing to move to or run
    EXPECT_TRUE(clicks.empty());
}

TEST_F(BarKeys, AnItemBelowTheViewIsScrolledIntoIt) {
    TAutoOutLookGroup* many = bar->group(1);
    // The group already holds one item, so thirty more give it the indexes 0 to 30.
    for (int i = 0; i < 30; ++i)
        many->addItem(kick);
    bar->setActiveGroupIndex(1);
    bar->setKeyPlace({1, -1});
    // End goes to the header of group 2, and Up from there enters the open group 1 at its last
    // item.
    keys({End, Up});
    const Place place = bar->keyPlace();
    ASSERT_EQ(place, (Place{1, 30}));
    EXPECT_GT(bar->TopItemIndex(), 0);
    const QRect shown = bar->itemRect(many->item(30));
    // A rectangle that is not empty shows the item is laid out within the view, and the place must
    // be drawn at the same spot.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_EQ(bar->keyPlaceRect(), shown);
    // Home goes to {0, -1}; group 0 is closed, so Down goes straight to {1, -1} and Down again to
    // {1, 0}, which must scroll the list back to its top.
    keys({Home, Down, Down});
    EXPECT_EQ(bar->TopItemIndex(), 0);
}

TEST_F(BarKeys, TheMenuOpensOverThePlaceWithShiftF10AndTheMenuKey) {
    keys({Down});
    keys({QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)});
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(entries().mid(0, 2), (QStringList{"Remove ShortCut", "Rename ShortCut"}));
    menu->close();
    keys({Up});
    // The Menu key reaches a widget as a keyboard context menu event, from the platform.
    const QPoint mouse(2, bar->height() - 2);
    // The event carries a point in the bottom left corner, away from the place, so the menu
    // matches the header only if the place decides and not the point.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, mouse, bar->mapToGlobal(mouse));
    QApplication::sendEvent(bar, &event);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(entries().value(0), "Large Icons");
    choose("Remove Group");
    // Group 0 is the one removed, which shows that the chosen entry also acts on the place.
    EXPECT_EQ(groupCaptions(), (QStringList{"User Management", "Other"}));
}

TEST_F(BarKeys, TabAndShiftTabReachTheBar) {
    auto* before = new QLineEdit(window.get());
    window->insertWidget(0, before);
    auto* after = new QLineEdit(window.get());
    window->addWidget(after);
    before->show();
    after->show();
    QWidget::setTabOrder(before, bar);
    QWidget::setTabOrder(bar, after);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(bar->hasFocus());
    QTest::keyClick(bar, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    // Shift+Tab reaches a widget as Key_Backtab with the Shift modifier, so the test sends it in
    // that form.
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(bar->hasFocus());
}

TEST_F(BarKeys, AReaderSeesThePlaceAsTheFocusedPart) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(bar);
    keys({Down});
    QAccessibleInterface* focused = iface->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), "LOGiN");
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().focusable);
    // Child 0 is the header of the first group. The place is on an item inside it, and only that
    // item may report the focus.
    EXPECT_FALSE(iface->child(0)->state().focused);
    keys({Up});
    EXPECT_EQ(iface->focusChild()->text(QAccessible::Name), "Connection");
    EXPECT_TRUE(iface->child(0)->state().focused);
    // The focused state needs the bar itself to have the focus, not only a place on the part.
    bar->clearFocus();
    EXPECT_FALSE(iface->child(0)->state().focused);
}
