// SPDX-License-Identifier: GPL-3.0-or-later
// The bar itself: the click rule, opening groups, the group and item lists, scrolling
// and the width a splitter gives it.
#include "BarFixture.h"

#include <QSplitterHandle>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// Sends mouse, wheel and drag events to a live bar, or calls it directly, and then reads back its
// state and the clicks recorded by the fixture. The handlers from stored() record their own name
// and the bar's OnItemClick records "bar", so one vector tells which of them answered. BarClicks
// sets up two groups that share a stored item, BarScrolling one group with more rows than fit, and
// the remaining tests start from the plain BarTest with no group. Points are worked out from the
// bar's current layout, because opening, scrolling and resizing move or hide items.
class BarClicks : public BarTest {
protected:
    // The base SetUp() comes first because it creates the store and the bar used here. Group 0
    // ends up with login at 0, logoff at 1, bare at 2 and silent at 3.
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN");
        logoff = stored("itmLogoff", "LOGOFF");
        g = group("Connection", {login, logoff});
        bare = g->addItem(); // no stored item: the bar's own event
        bare->setCaption("Bare");
        silent = g->addItem(store->addStoredItem("itmSilent", "Silent", 0)); // stored item without OnClick
        // The same stored item stands in both groups, so the handler name alone can't tell which
        // of the two was clicked; the item pointer does.
        group("Other", {logoff});
    }
    TAutoOutLookStoredItem* login = nullptr;
    TAutoOutLookStoredItem* logoff = nullptr;
    TAutoOutLookGroup* g = nullptr;
    TAutoOutLookItem* bare = nullptr;
    TAutoOutLookItem* silent = nullptr;
};

} // namespace

TEST_F(BarClicks, ReleaseOverAnItemAfterAPressOnOneClicksTheItemUnderTheRelease) {
    enum Spot { Login, Logoff, Empty, OtherHeader };
    // Turns a spot into a point only when called, so each press and release uses the layout of
    // that moment.
    auto at = [this](Spot s) {
        switch (s) {
        case Login:
            return centre(g->item(0));
        case Logoff:
            return centre(g->item(1));
        case Empty:
            return emptySpot();
        case OtherHeader:
            return header(1);
        }
        return QPoint();
    };
    struct Case {
        const char* name;
        Spot press, release;
        Qt::MouseButton button;
        // A null handler ends the case early, which is why the -1 in item is never used as an
        // index.
        const char* handler; // nullptr: no click
        int item;
    } cases[] = {
        {"press and release on an item", Login, Login, Qt::LeftButton, "itmLogin", 0},
        {"release on another item", Login, Logoff, Qt::LeftButton, "itmLogoff", 1},
        {"release where no item is", Login, Empty, Qt::LeftButton, nullptr, -1},
        {"release on a group caption", Login, OtherHeader, Qt::LeftButton, nullptr, -1},
        {"press where no item is", Empty, Login, Qt::LeftButton, nullptr, -1},
        {"right button", Login, Login, Qt::RightButton, nullptr, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp() runs once for the whole table, so clicks of an earlier case would otherwise be
        // counted again.
        clicks.clear();
        QTest::mousePress(bar, c.button, {}, at(c.press));
        QTest::mouseMove(bar, at(c.release));
        QTest::mouseRelease(bar, c.button, {}, at(c.release));
        if (!c.handler) {
            EXPECT_TRUE(clicks.empty());
            continue;
        }
        // Has to stop the test on failure, since the lines below read clicks[0].
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].handler, c.handler);
        EXPECT_EQ(clicks[0].sender, bar);
        // For a press on login and a release on logoff this is item 1, so the release decides and
        // not the press.
        EXPECT_EQ(clicks[0].item, g->item(c.item));
        EXPECT_EQ(bar->ActiveGroupIndex(), 0);
    }
}

TEST_F(BarClicks, TheBarsOwnEventServesOnlyItemsWithoutAHandler) {
    // Only the stored item is deleted. The bar's item keeps its place, so g->item(1) below is
    // still valid and now has no handler to run.
    delete logoff; // an item whose stored item has gone
    // Three ways to have no handler: never linked to a stored item, linked to one without OnClick,
    // and linked to one since deleted.
    for (TAutoOutLookItem* item : {bare, silent, g->item(1)}) {
        clicks.clear();
        leftClick(centre(item));
        ASSERT_EQ(clicks.size(), 1u);
        EXPECT_EQ(clicks[0].handler, "bar");
        EXPECT_EQ(clicks[0].item, item);
    }
}

// The fixture turns selection off, so the first click leaves nothing selected. Removing the
// selected item must also clear the selection, or SelectedItem() would still name an item that is
// no longer in the group.
TEST_F(BarClicks, AClickedItemStaysSelectedOnlyWhenTheBarAllowsIt) {
    leftClick(centre(g->item(0)));
    EXPECT_EQ(bar->SelectedItem(), nullptr);
    bar->setCanSelected(true);
    leftClick(centre(g->item(0)));
    EXPECT_EQ(bar->SelectedItem(), g->item(0));
    g->removeItem(g->item(0));
    EXPECT_EQ(bar->SelectedItem(), nullptr);
}

TEST_F(BarClicks, AnErrorOfAHandlerGoesToTheErrorBox) {
    // Replaces the recording handler with one that throws. The bar has to catch the exception
    // inside its event handling; the box then shows the message with a full stop added.
    login->OnClick = [](QObject*, TAutoOutLookItem*) { throw std::runtime_error("Connect to a site first"); };
    leftClick(centre(g->item(0)));
    EXPECT_EQ(script.errors(), QStringList{"Connect to a site first."});
}

TEST_F(BarClicks, ClickingACaptionOpensItsGroupAndItsItemsTakeTheClicks) {
    leftClick(header(1));
    ASSERT_EQ(bar->ActiveGroupIndex(), 1);
    // An item of a closed group has an empty rectangle, so its centre is no place to click. The
    // item of group 1 is therefore measured only after that group has opened.
    EXPECT_TRUE(bar->itemRect(g->item(0)).isEmpty());
    TAutoOutLookItem* other = bar->group(1)->item(0);
    leftClick(centre(other));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].handler, "itmLogoff");
    EXPECT_EQ(clicks[0].item, other);
    leftClick(header(0));
    EXPECT_EQ(bar->ActiveGroupIndex(), 0);
}

// The open group is followed as a group and not as a fixed index. C starts at 2, goes to 3 when
// New is inserted at 0, back to 2 when A is removed, and to 1 when New moves to the end.
TEST_F(BarTest, TheOpenGroupStaysOpenWhileGroupsComeAndGo) {
    for (const char* caption : {"A", "B", "C", "D"})
        bar->addGroup(caption);
    bar->setActiveGroupIndex(2); // C
    bar->insertGroup(0, "New", aotSmallIcon);
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "C");
    bar->removeGroup(bar->group(1)); // A, before the open one
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "C");
    bar->group(0)->setIndex(3); // New moves behind D
    EXPECT_EQ(groupCaptions(), (QStringList{"B", "C", "D", "New"}));
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "C");
    bar->removeGroup(bar->ActiveGroup()); // the next one takes its place
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "D");
    // New lies behind the open group, so removing it changes nothing. D is then open and last,
    // with no group after it, so the choice falls back to B.
    bar->removeGroup(bar->group(2));
    bar->removeGroup(bar->group(1));
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "B");
    bar->clearGroups();
    EXPECT_EQ(bar->ActiveGroup(), nullptr);
    EXPECT_EQ(bar->ActiveGroupIndex(), 0);
}

// Index 3 is set while there are no groups and must outlast the adding of A, B and C, when it is
// still out of range; D then opens. Once groups exist an index too high is cut to the last: 9
// becomes 4 with five groups.
TEST_F(BarTest, AnOpenGroupSetBeforeTheGroupsExistIsKept) {
    bar->setActiveGroupIndex(3);
    for (const char* caption : {"A", "B", "C", "D", "E"})
        bar->addGroup(caption);
    EXPECT_EQ(bar->ActiveGroup()->Caption(), "D");
    bar->setActiveGroupIndex(9);
    EXPECT_EQ(bar->ActiveGroupIndex(), 4);
}

TEST_F(BarTest, ADefaultItemFollowsItsStoredItemAndAnOtherKeepsItsOwnCaption) {
    auto* kick = store->addStoredItem("itmKickUser", "Kick User", 1);
    TAutoOutLookGroup* g = group("Users", {kick});
    TAutoOutLookItem* item = g->item(0);
    EXPECT_TRUE(item->IsDefault());
    EXPECT_EQ(item->StoredItem(), kick);
    EXPECT_EQ(item->LargeImage(), -1);
    EXPECT_EQ(item->SmallImage(), -1);
    kick->Caption = "Kick";
    EXPECT_EQ(item->Caption(), "Kick");
    // The caption is kept but stays hidden while the item is a default one. It appears when
    // IsDefault is turned off, and the link to the stored item remains.
    item->setCaption("Boot");
    EXPECT_EQ(item->Caption(), "Kick");
    item->setIsDefault(false);
    EXPECT_EQ(item->Caption(), "Boot");
    EXPECT_EQ(item->StoredItem(), kick);
}

TEST_F(BarTest, ItemsMoveByTheirIndex) {
    TAutoOutLookGroup* g = bar->addGroup("G");
    for (const char* caption : {"a", "b", "c", "d"})
        g->addItem()->setCaption(caption);
    // The index given is the place the item has after the move: a goes from 0 to 2, so b and c
    // each move up one.
    g->item(0)->setIndex(2);
    EXPECT_EQ(captions(g), (QStringList{"b", "c", "a", "d"}));
    g->item(3)->setIndex(0);
    EXPECT_EQ(captions(g), (QStringList{"d", "b", "c", "a"}));
    EXPECT_EQ(g->item(2)->Index(), 2);
    // Inserting at 1 pushes the item there and those behind it down, so b goes from 1 to 2.
    g->insertItem(1)->setCaption("x");
    EXPECT_EQ(captions(g), (QStringList{"d", "x", "b", "c", "a"}));
}

TEST_F(BarTest, TheStoreFindsItemsByNameInAnyCaseAndListsACategoryInStoreOrder) {
    auto* a = store->addStoredItem("itmAddUser", "Add User", 1);
    store->addStoredItem("itmLogin", "LOGiN", 0);
    auto* b = store->addStoredItem("itmKickUser", "Kick User", 1);
    EXPECT_EQ(store->findStoredItem("ITMADDUSER"), a);
    EXPECT_EQ(store->findStoredItem("itmNone"), nullptr);
    EXPECT_EQ(store->itemsOfCategory(1), (QList<TAutoOutLookStoredItem*>{a, b}));
    // Deleting a stored item takes it out of its store, so the count drops from 3 to 2 and its
    // name is no longer found.
    delete a;
    EXPECT_EQ(store->storedItemCount(), 2);
    EXPECT_EQ(store->findStoredItem("itmAddUser"), nullptr);
}

namespace {

class BarScrolling : public BarTest {
protected:
    // The window is made low so that 21 rows can't all show. Category 3 has no name in the store's
    // Categories, which doesn't matter here because the items are put into the group directly.
    void SetUp() override {
        BarTest::SetUp();
        window->resize(400, 260);
        g = bar->addGroup("Information", aotSmallIcon);
        for (int i = 1; i <= 21; ++i)
            g->addItem(stored(QString("itm%1").arg(i), QString("Item %1").arg(i), 3));
        bar->addGroup("Zefrun Only", aotSmallIcon);
        // The splitter passes its new height on to the bar through its layout. Rectangles read
        // before that would belong to the old height.
        ASSERT_TRUE(waitUntil([this] { return bar->height() == window->height(); }));
    }
    TAutoOutLookItem* last() const { return g->item(20); }
    TAutoOutLookGroup* g = nullptr;
};

} // namespace

TEST_F(BarScrolling, TheWheelBringsTheLastOfTwentyOneItemsIntoView) {
    ASSERT_TRUE(bar->itemRect(last()).isEmpty());
    EXPECT_TRUE(bar->scrollDownButton()->isVisible());
    EXPECT_FALSE(bar->scrollUpButton()->isVisible());
    const QPoint at = centre(g->item(0));
    // The limit of 40 turns makes a bar that never reaches its end fail the checks below instead
    // of looping forever.
    for (int turns = 0; turns < 40 && bar->canScrollDown(); ++turns) {
        // An angle of -120 is one notch of a common wheel, turned towards the user. The point
        // stays fixed while the items move beneath it.
        QWheelEvent wheel(at, bar->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(bar, &wheel);
    }
    EXPECT_FALSE(bar->canScrollDown());
    EXPECT_FALSE(bar->scrollDownButton()->isVisible());
    EXPECT_TRUE(bar->scrollUpButton()->isVisible());
    const QRect r = bar->itemRect(last());
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r.height(), bar->itemRect(g->item(19)).height()); // shown whole
    leftClick(r.center());
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, last());
}

TEST_F(BarScrolling, TheScrollButtonsStepThroughTheItemsBothWays) {
    // A button hides when there is nothing more to scroll its way, which ends each loop; 40 is
    // only a guard against endless clicking.
    for (int i = 0; i < 40 && bar->scrollDownButton()->isVisible(); ++i)
        QTest::mouseClick(bar->scrollDownButton(), Qt::LeftButton);
    EXPECT_FALSE(bar->itemRect(last()).isEmpty());
    EXPECT_TRUE(bar->itemRect(g->item(0)).isEmpty());
    for (int i = 0; i < 40 && bar->scrollUpButton()->isVisible(); ++i)
        QTest::mouseClick(bar->scrollUpButton(), Qt::LeftButton);
    EXPECT_EQ(bar->TopItemIndex(), 0);
    EXPECT_FALSE(bar->itemRect(g->item(0)).isEmpty());
}

// Asking for 30 steps with 21 items goes as far down as the bar permits. When the window grows,
// the top index has to return to 0, or the first items would stay hidden although there is room
// for them.
TEST_F(BarScrolling, NoScrollingIsLeftOnceEverythingFits) {
    bar->scrollItems(30);
    EXPECT_GT(bar->TopItemIndex(), 0);
    window->resize(400, 900);
    ASSERT_TRUE(waitUntil([this] { return bar->height() == window->height(); }));
    EXPECT_EQ(bar->TopItemIndex(), 0);
    EXPECT_FALSE(bar->scrollDownButton()->isVisible());
    EXPECT_FALSE(bar->scrollUpButton()->isVisible());
    EXPECT_FALSE(bar->itemRect(last()).isEmpty());
}

// The scroll position is not remembered for a group: five steps down are lost by leaving it and
// coming back.
TEST_F(BarScrolling, OpeningAnotherGroupStartsAtItsTop) {
    bar->scrollItems(5);
    bar->setActiveGroupIndex(1);
    bar->setActiveGroupIndex(0);
    EXPECT_EQ(bar->TopItemIndex(), 0);
}

TEST_F(BarTest, TheSplitterSetsTheWidthAndTheWidthSetsTheSplitter) {
    bar->setBarWidth(200);
    EXPECT_EQ(window->sizes().value(0), 200);
    EXPECT_EQ(bar->barWidth(), 200);
    // The splitter's sizes are already set, but the bar's real width may follow later, and the
    // drag below starts from it.
    ASSERT_TRUE(waitUntil([this] { return bar->width() == 200; }));

    // QSplitter numbers a handle by the widget to its right, so handle 1 is the one between the
    // bar and its neighbour.
    QSplitterHandle* handle = window->handle(1);
    const QPoint grip = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // Dragging 60 pixels to the left takes the bar from 200 to 140.
    QTest::mouseMove(handle, grip - QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(60, 0));
    EXPECT_EQ(bar->barWidth(), 140);
    EXPECT_EQ(bar->width(), 140);
}
