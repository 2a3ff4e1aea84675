// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's context menu: its entries over a group and over an item, and what each
// built-in command does to the bar.
#include "BarFixture.h"

namespace {

// Right-clicks a place on the bar, compares the entries offered there, then chooses one and checks
// the groups, items and store. The right click fixes which group or item a command acts on, so
// each choose() follows a rightClick(). Answers to name prompts are given to script before the
// command that asks. The three entries here are those the fixture adds to the menu, and they come
// after the built-in ones in each expected list.
const QStringList kProgramItems = {"Color...", "Group Font...", "Shortcut Font..."};

class BarMenu : public BarTest {
protected:
    // The groups get different icon sizes, so the checked entry shows whose size was read. Group 0
    // is the open one.
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN");
        logoff = stored("itmLogoff", "LOGOFF");
        group("Connection", {login, logoff}, aotLargeIcon);
        group("User Management", {logoff}, aotSmallIcon);
    }
    // Some tests end with the menu still open; it is hidden before the window is destroyed.
    void TearDown() override { menu->hide(); }
    TAutoOutLookGroup* first() const { return bar->group(0); }
    TAutoOutLookStoredItem* login = nullptr;
    TAutoOutLookStoredItem* logoff = nullptr;
};

} // namespace

TEST_F(BarMenu, OverAGroupTheGroupCommandsComeFirstWithItsIconSizeChecked) {
    const QStringList groupPart = {"Add Group", "Remove Group", "Rename Group", "-", "Customize...", "-"};
    struct Case {
        const char* name;
        // Kept as a function so that the point is worked out when its case runs.
        std::function<QPoint()> at;
        QStringList iconPart;
    } cases[] = {
        {"open group's items area", [this] { return emptySpot(); }, {"*Large Icons", "Small Icons", "-"}},
        {"open group's caption", [this] { return header(0); }, {"*Large Icons", "Small Icons", "-"}},
        {"closed group's caption", [this] { return header(1); }, {"Large Icons", "*Small Icons", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(rightClick(c.at()));
        EXPECT_EQ(entries(), c.iconPart + groupPart + kProgramItems);
        // rightClick() reports only that the menu is visible. Left open, it would let the next
        // case pass that check without opening anything.
        menu->hide();
    }
}

TEST_F(BarMenu, OverAnItemTheShortcutCommandsComeFirst) {
    ASSERT_TRUE(rightClick(centre(first()->item(1))));
    EXPECT_EQ(entries(), QStringList({"Remove ShortCut", "Rename ShortCut", "-"}) + kProgramItems);
    menu->hide();
    // Opening again rebuilds the built-in part instead of adding to it.
    ASSERT_TRUE(rightClick(header(0)));
    // The menu goes from group entries back to item entries; anything left over from either
    // opening would show up in the list.
    ASSERT_TRUE(rightClick(centre(first()->item(0))));
    EXPECT_EQ(entries(), QStringList({"Remove ShortCut", "Rename ShortCut", "-"}) + kProgramItems);
}

TEST_F(BarMenu, OnlyTheChosenOptionsAppear) {
    menu->Options = aomAddGroup | aomCustomize;
    ASSERT_TRUE(rightClick(header(0)));
    // A separator follows only a section that has entries, so dropping the icon sizes leaves no
    // stray one at the top.
    EXPECT_EQ(entries(), QStringList({"Add Group", "-", "Customize...", "-"}) + kProgramItems);
}

TEST_F(BarMenu, DoesNotOpenWhileTheBarHasNoGroup) {
    bar->clearGroups();
    EXPECT_FALSE(rightClick(QPoint(20, 20)));
    EXPECT_FALSE(bar->ShowPopupMenu(QPoint(20, 20)));
}

TEST_F(BarMenu, TheProgramsItemsStayUsable) {
    int chosen = 0;
    // Connected before the menu opens, so the count reaches 1 only if this very action survives
    // the rebuilding of the built-in entries.
    QObject::connect(menu->actions().last(), &QAction::triggered, [&] { ++chosen; });
    ASSERT_TRUE(rightClick(header(0)));
    choose("Shortcut Font...");
    EXPECT_EQ(chosen, 1);
}

TEST_F(BarMenu, IconSizeCommandsSetTheGroupClicked) {
    ASSERT_TRUE(rightClick(header(1)));
    choose("Large Icons");
    // The click was on a closed group, which goes from small to large without being opened first.
    EXPECT_EQ(bar->group(1)->IconType(), aotLargeIcon);
    EXPECT_EQ(first()->IconType(), aotLargeIcon);
    ASSERT_TRUE(rightClick(header(0)));
    choose("Small Icons");
    EXPECT_EQ(first()->IconType(), aotSmallIcon);
    ASSERT_TRUE(rightClick(header(0)));
    EXPECT_EQ(entries().mid(0, 2), (QStringList{"Large Icons", "*Small Icons"}));
}

TEST_F(BarMenu, AddGroupAsksForANameAndOpensTheNewGroup) {
    // A cancelled prompt must add nothing, although the prompt itself was shown.
    script.cancelInput();
    ASSERT_TRUE(rightClick(header(0)));
    choose("Add Group");
    EXPECT_EQ(groupCaptions(), (QStringList{"Connection", "User Management"}));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, "Add Group");

    script.answerInput("Mine");
    ASSERT_TRUE(rightClick(header(0)));
    choose("Add Group");
    EXPECT_EQ(groupCaptions(), (QStringList{"Connection", "User Management", "Mine"}));
    // The new group is appended as the third and opened, so index 2 is now the active one.
    EXPECT_EQ(bar->ActiveGroupIndex(), 2);
    EXPECT_EQ(bar->group(2)->itemCount(), 0);
}

TEST_F(BarMenu, RenameGroupRenamesTheGroupClickedAndACancelKeepsTheName) {
    script.answerInput("Users");
    ASSERT_TRUE(rightClick(header(1)));
    choose("Rename Group");
    // The prompt names the old caption, which shows that the clicked group was meant and not the
    // open "Connection".
    EXPECT_EQ(script.prompts(), QStringList{"New name for the group \"User Management\":"});
    script.cancelInput();
    ASSERT_TRUE(rightClick(header(0)));
    choose("Rename Group");
    EXPECT_EQ(groupCaptions(), (QStringList{"Connection", "Users"}));
}

TEST_F(BarMenu, RemoveGroupRemovesTheGroupClicked) {
    ASSERT_TRUE(rightClick(header(1)));
    choose("Remove Group");
    EXPECT_EQ(groupCaptions(), QStringList{"Connection"});
    // With one group left there is no caption below it, so emptySpot() measures from the bar's
    // bottom edge: its height less 3.
    ASSERT_TRUE(rightClick(emptySpot()));
    choose("Remove Group");
    EXPECT_EQ(bar->groupCount(), 0);
    EXPECT_FALSE(rightClick(QPoint(20, 20)));
}

TEST_F(BarMenu, RemoveShortCutRemovesOnlyTheItemClicked) {
    ASSERT_TRUE(rightClick(centre(first()->item(0))));
    choose("Remove ShortCut");
    EXPECT_EQ(captions(first()), QStringList{"LOGOFF"});
    // The other group is compared too, to show that the removal stays within the clicked group.
    EXPECT_EQ(captions(bar->group(1)), QStringList{"LOGOFF"});
    EXPECT_EQ(store->findStoredItem("itmLogin"), login); // the command itself stays in the store
}

TEST_F(BarMenu, RenameShortCutGivesTheItemANameOfItsOwn) {
    script.answerInput("Connect");
    ASSERT_TRUE(rightClick(centre(first()->item(0))));
    choose("Rename ShortCut");
    TAutoOutLookItem* item = first()->item(0);
    EXPECT_EQ(item->Caption(), "Connect");
    // Renaming ends the default state so that the item's own caption shows. The stored item keeps
    // its caption and still supplies the handler.
    EXPECT_FALSE(item->IsDefault());
    EXPECT_EQ(item->StoredItem(), login);
    EXPECT_EQ(login->Caption, "LOGiN");
    leftClick(centre(item));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].handler, "itmLogin");

    script.cancelInput();
    ASSERT_TRUE(rightClick(centre(item)));
    choose("Rename ShortCut");
    EXPECT_EQ(item->Caption(), "Connect");
}

TEST_F(BarMenu, ACommandForAPlaceThatHasGoneDoesNothing) {
    ASSERT_TRUE(rightClick(centre(first()->item(0))));
    // The item goes while the menu is open on it, and LOGOFF moves up to index 0. A command that
    // remembered only the index would now remove LOGOFF.
    first()->removeItem(first()->item(0));
    choose("Remove ShortCut");
    EXPECT_EQ(captions(first()), QStringList{"LOGOFF"});
}
