// SPDX-License-Identifier: GPL-3.0-or-later
// The bar of a first start as the catalogue builds it: the store's categories and
// stored items, the six groups with their items, and the bar's design settings.
#include "BarCommands.h"
#include "form/FormHarness.h"
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QAction>
#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Texts come out in item order, so comparing the result with an expected list checks the count,
// the order and the spelling at once. A group without items gives an empty list.
QStringList captionsOf(const TAutoOutLookGroup* g) {
    QStringList texts;
    for (int i = 0; i < g->itemCount(); ++i)
        texts << g->item(i)->Caption();
    return texts;
}

} // namespace

// Walks the store beside the BarCommands table, position by position, so a command that is present
// but out of order fails under the name traced for its row.
TEST(CatalogueLayout, TheStoreHoldsEveryCommandInOrderUnderFiveCategories) {
    FormHarness h(false);
    TAutoOutLookBarStore* store = h->AutoOutLookBarStore1;
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Categories, (QStringList{"Connection", "User Management", "Group Management",
                                              "Information", "Zefrun Only"}));
    const std::vector<BarCommand>& expected = BarCommands();
    // Fatal on a mismatch, because the loop indexes expected by the store's own count and would
    // run past its end if the store held more.
    ASSERT_EQ(store->storedItemCount(), int(expected.size()));
    for (int i = 0; i < store->storedItemCount(); ++i) {
        const TAutoOutLookStoredItem* s = store->storedItem(i);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(s->objectName(), expected[i].name);
        EXPECT_EQ(s->Caption, expected[i].caption);
        EXPECT_EQ(s->Category, expected[i].category);
        EXPECT_EQ(s->LargeImage, -1);
        EXPECT_EQ(s->SmallImage, -1);
        // Checks that some handler is set; which command it runs is not tested here.
        EXPECT_TRUE(bool(s->OnClick));
        EXPECT_EQ(h->findChild<TAutoOutLookStoredItem*>(expected[i].name),
                  s); // found by name from the window
    }
}

// The first five groups are compared with the literal table below. The sixth is compared with the
// concatenation of those five, so a caption added to a group's list here is expected in "All
// Commands" as well, at the matching place.
TEST(CatalogueLayout, TheFirstStartShowsSixGroupsWithConnectionOpen) {
    FormHarness h(false);
    TAutoOutLookBar* bar = h->OutLookBar;
    // One row per group in bar order. The sixth group has no row, because its expected captions
    // are gathered from these rows in the loop: 2 + 12 + 5 + 21 + 3 = 43.
    const struct {
        const char* caption;
        TAutoOutLookIconType iconType;
        QStringList items;
    } groups[] = {
        {"Connection", aotLargeIcon, {"LOGiN", "LOGOFF"}},
        {"User Management",
         aotSmallIcon,
         {"Add User", "Delete User", "Add IP", "Delete IP", "Take Credits", "Give Credits", "Kick User",
          "Kill PID", "Change Group", "List Users (compact)", "List Users (detailed)", "Show User"}},
        {"Group Management",
         aotSmallIcon,
         {"Group Info", "Add Group", "Delete Group", "Change Group Info", "Max Online Users"}},
        {"Information",
         aotSmallIcon,
         {"Weektop UL'ers",         "Weektop DL'ers",         "Weektop Group UL's",   "Weektop Group DL's",
          "Alltime UL'ers",         "Alltime DL'ers",         "Alltime Group UL's",   "Alltime Group DL's",
          "Month Top UL'ers",       "Month Top DL'ers",       "Welcome Message",      "Site Rules",
          "Display Nukes",          "Display UnNukes",        "Search Dupe Database", "Display Local Time",
          "Display new DIR's",      "Who's Online (compact)", "Last Users Online",    "Search for DIR",
          "Who's Online (detailed)"}},
        {"Zefrun Only", aotSmallIcon, {"Login Log", "Syslog Log", "Purge deleted Users"}},
    };
    // Must hold before going on, since groups 0 to 5 are fetched by index below.
    ASSERT_EQ(bar->groupCount(), 6);
    EXPECT_EQ(bar->ActiveGroupIndex(), 0);
    QStringList all;
    for (int g = 0; g < 5; ++g) {
        SCOPED_TRACE(groups[g].caption);
        EXPECT_EQ(bar->group(g)->Caption(), groups[g].caption);
        EXPECT_EQ(bar->group(g)->IconType(), groups[g].iconType);
        EXPECT_EQ(captionsOf(bar->group(g)), groups[g].items);
        all += groups[g].items;
    }
    const TAutoOutLookGroup* allCommands = bar->group(5);
    EXPECT_EQ(allCommands->Caption(), "All Commands");
    EXPECT_EQ(allCommands->IconType(), aotSmallIcon);
    // Fatal, because the last loop of this test walks "All Commands" with a running index and
    // relies on it having as many items as the five groups together.
    ASSERT_EQ(captionsOf(allCommands), all);
    // Each command of a first start once, in one group or another.
    QStringList firstStart;
    // Commands without the firstStart mark stay out of this list, so placing one of them in a
    // group makes the comparison fail.
    for (const BarCommand& c : BarCommands())
        if (c.firstStart) firstStart << c.caption;
    // A copy is sorted, since only membership matters for this check. Sorting keeps duplicates, so
    // a command placed in two groups, or in none, still makes the lists differ.
    QStringList grouped = all;
    grouped.sort();
    firstStart.sort();
    EXPECT_EQ(grouped, firstStart);
    // Every item shows the stored item of its caption; "All Commands" shares them.
    int index = 0;
    // The index is not reset between groups, so it gives the item's place in "All Commands": group
    // 1 starts at 2, group 2 at 14, group 3 at 19 and group 4 at 40.
    for (int g = 0; g < 5; ++g) {
        for (int i = 0; i < bar->group(g)->itemCount(); ++i, ++index) {
            const TAutoOutLookItem* item = bar->group(g)->item(i);
            EXPECT_TRUE(item->IsDefault());
            // Fatal because the next line reads through this pointer.
            ASSERT_NE(item->StoredItem(), nullptr);
            EXPECT_EQ(item->StoredItem()->Caption, item->Caption());
            // Compares pointers, so two stored items with equal contents would not pass for a
            // shared one.
            EXPECT_EQ(allCommands->item(index)->StoredItem(), item->StoredItem());
        }
    }
}

// The command has to exist in the store and yet be absent from the bar, so both halves are
// checked: finding it by name first, then searching the groups for it.
TEST(CatalogueLayout, ChangeSettingsIsOfferedOnlyByTheCustomiseDialog) {
    FormHarness h(false);
    auto* stored = h->AutoOutLookBarStore1->findStoredItem("itmChangeSettings");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(h->AutoOutLookBarStore1->itemsOfCategory(1).contains(stored));
    // Searches by stored item and not by caption, so the command would be noticed even if its bar
    // item carried another text. The loop takes in "All Commands" too.
    for (int g = 0; g < h->OutLookBar->groupCount(); ++g)
        for (int i = 0; i < h->OutLookBar->group(g)->itemCount(); ++i)
            EXPECT_NE(h->OutLookBar->group(g)->item(i)->StoredItem(), stored);
}

TEST(CatalogueLayout, TheBarHasTheWindowsSettingsAndMenu) {
    FormHarness h(false);
    TAutoOutLookBar* bar = h->OutLookBar;
    EXPECT_EQ(bar->Color(), QColor(128, 128, 128));
    EXPECT_EQ(bar->GroupFont().family(), "MS Sans Serif");
    EXPECT_EQ(bar->GroupFont().pixelSize(), 11);
    EXPECT_EQ(bar->ItemFont().pixelSize(), 11);
    EXPECT_EQ(bar->ItemFontColor(), QColor(Qt::white));
    // The expected colour is read from the running application's palette, so the check holds under
    // whatever colours the platform supplies. The item colour above is fixed at white.
    EXPECT_EQ(bar->GroupFontColor(), QApplication::palette().color(QPalette::WindowText));
    EXPECT_FALSE(bar->CanSelected());
    EXPECT_EQ(bar->ScrollDelay(), 300);
    EXPECT_EQ(bar->SpaceHeight(), 7);
    // The store and the menu are compared by identity: they must be the window's own objects, not
    // others set up alike.
    EXPECT_EQ(bar->Store(), h->AutoOutLookBarStore1);
    EXPECT_EQ(bar->PopupMenu(), h->AutoOutLookPopupMenu1);
    EXPECT_EQ(h->AutoOutLookPopupMenu1->Options, aomAll);
    const QList<QAction*> own = h->AutoOutLookPopupMenu1->actions();
    // Stops here on a wrong count, as the entries are then taken by index. Their order is part of
    // the check.
    ASSERT_EQ(own.size(), 3);
    EXPECT_EQ(own[0], h->Color);
    EXPECT_EQ(own[0]->text(), "Color...");
    EXPECT_EQ(own[1], h->GroupFont);
    EXPECT_EQ(own[1]->text(), "Group Font...");
    EXPECT_EQ(own[2], h->ShortCutFont);
    EXPECT_EQ(own[2]->text(), "Shortcut Font...");
}
