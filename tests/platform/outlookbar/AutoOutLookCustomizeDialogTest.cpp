// SPDX-License-Identifier: GPL-3.0-or-later
// The customise dialog: the stored items of a category, added to a group with "Add" or
// dragged onto the bar.
#include "BarFixture.h"

#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

namespace {

// Opens the dialog through the context menu, then works its lists and Add button or sends drag
// events to the bar, and reads the result from the bar's groups. open() has to run first, since
// listed(), pick() and drop() use the dialog pointer it sets. pick() makes a row current, and that
// row is what Add or drop() takes. The dialog is not modal, so the tests can change the bar while
// it is open and see the dialog follow.
class BarCustomize : public BarTest {
protected:
    // The two categories are mixed in the store, so a list showing one of them has to filter. Only
    // the first group starts with an item; the others show plainly what was added.
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN", 0);
        stored("itmAddUser", "Add User", 1);
        stored("itmLogoff", "LOGOFF", 0);
        stored("itmKickUser", "Kick User", 1);
        stored("itmChangeSettings", "Change Settings", 1);
        group("Connection", {login});
        group("User Management", {});
        group("Zefrun Only", {});
    }
    void TearDown() override {
        // The pointer stays null when open() failed before finding the dialog.
        if (dialog) dialog->close();
    }

    // Opens the dialog from the bar's menu, as the user does.
    void open() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(rightClick(header(0)));
        choose("Customize...");
        dialog = window->findChild<TAutoOutLookCustomizeDialog*>();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(waitUntil([this] { return dialog->isVisible(); }));
    }

    QStringList listed() const {
        QStringList texts;
        for (int i = 0; i < dialog->shortcuts()->count(); ++i)
            texts << dialog->shortcuts()->item(i)->text();
        return texts;
    }

    void pick(const QString& caption) {
        auto found = dialog->shortcuts()->findItems(caption, Qt::MatchExactly);
        // Only rows of the chosen category are listed, so a caption from another one fails here.
        // Choose the category first: "Kick User" is found only under category 1.
        ASSERT_EQ(found.size(), 1);
        dialog->shortcuts()->setCurrentItem(found[0]);
    }

    // Drops the picked row on the bar at pos, as the end of a drag does.
    bool drop(const QPoint& pos) {
        QListWidget* list = dialog->shortcuts();
        // The caller owns what mimeData() returns, and the events below hold only a bare pointer
        // to it, so it has to outlive them all. The current index is the row set by pick().
        std::unique_ptr<QMimeData> data(list->model()->mimeData({list->currentIndex()}));
        QDragEnterEvent enter(pos, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(bar, &enter);
        // A drag refused on entry gets no drop, so the sequence ends here as a refusal.
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(pos, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(bar, &move);
        QDropEvent dropped(pos, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(bar, &dropped);
        return dropped.isAccepted();
    }

    TAutoOutLookStoredItem* login = nullptr;
    TAutoOutLookCustomizeDialog* dialog = nullptr;
};

} // namespace

TEST_F(BarCustomize, TheGroupLabelReadsGroupAndAltGChoosesTheGroup) {
    open();
    QLabel* label = nullptr;
    for (auto* l : dialog->findChildren<QLabel*>())
        if (l->text() == "&Group:") label = l;
    ASSERT_NE(label, nullptr);
    auto* groups = dialog->findChild<QComboBox*>("Groups");
    EXPECT_EQ(label->buddy(), groups);
    dialog->activateWindow();
    // Qt matches such shortcuts only in the active window, so the key has to wait for activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_G, Qt::AltModifier);
    EXPECT_TRUE(groups->hasFocus());
}

TEST_F(BarCustomize, ListsTheStoredItemsOfTheChosenCategoryInStoreOrder) {
    open();
    ASSERT_EQ(dialog->categories()->count(), 2);
    EXPECT_EQ(dialog->categories()->itemText(1), "User Management");
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(listed(), (QStringList{"LOGiN", "LOGOFF"}));
    dialog->categories()->setFocus();
    // Moves the category from 0 to 1 by keyboard. The expected order is the order of adding: by
    // alphabet, "Change Settings" would come before "Kick User".
    QTest::keyClick(dialog->categories(), Qt::Key_Down);
    EXPECT_EQ(listed(), (QStringList{"Add User", "Kick User", "Change Settings"}));
}

TEST_F(BarCustomize, AddPutsTheChosenItemIntoTheChosenGroupAndItsHandlerRuns) {
    open();
    dialog->categories()->setCurrentIndex(1);
    pick("Change Settings");
    dialog->groups()->setCurrentIndex(1);
    QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    TAutoOutLookGroup* users = bar->group(1);
    ASSERT_EQ(users->itemCount(), 1);
    TAutoOutLookItem* added = users->item(0);
    EXPECT_EQ(added->StoredItem(), store->findStoredItem("itmChangeSettings"));
    EXPECT_TRUE(added->IsDefault());
    // Adding also opens the target group, which was closed until now. The click below depends on
    // it, as items of a closed group have no area to hit.
    EXPECT_EQ(bar->ActiveGroupIndex(), 1);
    leftClick(centre(added));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].handler, "itmChangeSettings");
    EXPECT_EQ(clicks[0].item, added);
}

TEST_F(BarCustomize, TheGroupChoiceFollowsTheBarsGroups) {
    open();
    EXPECT_EQ(dialog->groups()->count(), 3);
    EXPECT_EQ(dialog->groups()->currentIndex(), 0);
    bar->group(2)->setCaption("Mine");
    EXPECT_EQ(dialog->groups()->itemText(2), "Mine");
    // With no group left there is no target, so the button is disabled and a direct addSelected()
    // reports false as well.
    bar->clearGroups();
    EXPECT_EQ(dialog->groups()->count(), 0);
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    EXPECT_FALSE(dialog->addSelected());
}

TEST_F(BarCustomize, ADropBetweenItemsInsertsThereAndOneOnAClosedCaptionAppends) {
    open();
    TAutoOutLookGroup* connection = bar->group(0);
    pick("LOGOFF");
    // Four pixels below the lower edge of LOGiN lies behind it, so the new item goes to index 1.
    ASSERT_TRUE(drop(bar->itemRect(connection->item(0)).bottomLeft() + QPoint(5, 4)));
    pick("LOGOFF");
    // One pixel below the upper edge of LOGiN counts as before it, so this one goes to index 0.
    // The same stored item may stand in a group twice.
    ASSERT_TRUE(drop(bar->itemRect(connection->item(0)).topLeft() + QPoint(5, 1)));
    EXPECT_EQ(captions(connection), (QStringList{"LOGOFF", "LOGiN", "LOGOFF"}));

    dialog->categories()->setCurrentIndex(1);
    pick("Kick User");
    // Group 2 is closed and offers only its caption as a target; the drop appends to it.
    ASSERT_TRUE(drop(header(2)));
    EXPECT_EQ(captions(bar->group(2)), QStringList{"Kick User"});
    EXPECT_EQ(bar->group(2)->item(0)->StoredItem(), store->findStoredItem("itmKickUser"));
}

TEST_F(BarCustomize, ForeignDropsAndDropsWithoutAGroupAreRefused) {
    open();
    QMimeData text;
    // The text equals the name of a stored item, yet it is refused: the bar goes by the kind of
    // data and not by its wording.
    text.setText("itmLogin");
    QDragEnterEvent enter(header(0), Qt::CopyAction, &text, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &enter);
    EXPECT_FALSE(enter.isAccepted());
    bar->clearGroups();
    pick("LOGiN");
    EXPECT_FALSE(drop(QPoint(10, 10)));
}
