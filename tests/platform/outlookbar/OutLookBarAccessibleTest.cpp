// SPDX-License-Identifier: GPL-3.0-or-later
// The bar through Qt's accessibility: its groups as page tabs holding their items as
// buttons, each named by its caption, and each press doing what a click does.
#include "AccessibleTree.h"
#include "BarFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>

namespace {

class BarAccessible : public BarTest {
protected:
    void SetUp() override {
        BarTest::SetUp();
        login = stored("itmLogin", "LOGiN");
        kick = stored("itmKickUser", "Kick User");
        group("Connection", {login});
        group("User Management", {kick, login});
        iface = QAccessible::queryAccessibleInterface(bar);
        ASSERT_NE(iface, nullptr);
    }

    // The bar's child of that role and name.
    QAccessibleInterface* find(QAccessibleInterface* in, QAccessible::Role role, const QString& name) {
        for (int i = 0; i < in->childCount(); ++i) {
            QAccessibleInterface* c = in->child(i);
            if (c && c->role() == role && c->text(QAccessible::Name) == name) return c;
        }
        return nullptr;
    }

    void press(QAccessibleInterface* part) {
        QAccessibleActionInterface* action = part->actionInterface();
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
        action->doAction(QAccessibleActionInterface::pressAction());
    }

    TAutoOutLookStoredItem* login = nullptr;
    TAutoOutLookStoredItem* kick = nullptr;
    QAccessibleInterface* iface = nullptr;
};

} // namespace

TEST_F(BarAccessible, GroupsAreTabsOfButtonsNamedByTheirCaptions) {
    EXPECT_EQ(iface->role(), QAccessible::PageTabList);
    QAccessibleInterface* connection = find(iface, QAccessible::PageTab, "Connection");
    QAccessibleInterface* users = find(iface, QAccessible::PageTab, "User Management");
    ASSERT_NE(connection, nullptr);
    ASSERT_NE(users, nullptr);
    EXPECT_EQ(connection->parent(), iface);
    EXPECT_EQ(iface->indexOfChild(users), 1);
    EXPECT_TRUE(connection->state().selected);
    EXPECT_FALSE(users->state().selected);
    EXPECT_EQ(connection->rect(),
              QRect(bar->mapToGlobal(bar->headerRect(0).topLeft()), bar->headerRect(0).size()));

    ASSERT_EQ(users->childCount(), 2);
    QAccessibleInterface* kickItem = users->child(0);
    EXPECT_EQ(kickItem->role(), QAccessible::Button);
    EXPECT_EQ(kickItem->text(QAccessible::Name), QString("Kick User"));
    EXPECT_EQ(kickItem->parent(), users);
    EXPECT_EQ(users->indexOfChild(users->child(1)), 1);
    // A closed group's items are not on the screen.
    EXPECT_TRUE(kickItem->state().invisible);
    EXPECT_FALSE(connection->child(0)->state().invisible);
    // The scroll buttons too have names, hidden or not, and so has each control of the
    // customise dialog.
    EXPECT_TRUE(unnamedControls(bar).isEmpty()) << unnamedControls(bar).join('\n').toStdString();
    TAutoOutLookCustomizeDialog* customize = bar->Customize();
    EXPECT_TRUE(unnamedControls(customize).isEmpty()) << unnamedControls(customize).join('\n').toStdString();
    customize->close();

    // A renamed group is read with its new caption; a removed one is gone.
    bar->group(1)->setCaption("Users");
    EXPECT_EQ(users->text(QAccessible::Name), QString("Users"));
    bar->removeGroup(bar->group(1));
    EXPECT_FALSE(users->isValid());
    EXPECT_EQ(find(iface, QAccessible::PageTab, "Users"), nullptr);
    EXPECT_NE(find(iface, QAccessible::PageTab, "Connection"), nullptr);
}

TEST_F(BarAccessible, PressingAGroupOpensItAndPressingAnItemRunsIt) {
    QAccessibleInterface* users = find(iface, QAccessible::PageTab, "User Management");
    ASSERT_NE(users, nullptr);
    press(users);
    EXPECT_EQ(bar->ActiveGroupIndex(), 1);
    EXPECT_TRUE(users->state().selected);
    EXPECT_FALSE(users->child(0)->state().invisible);

    // The item runs once the press has returned, as a button's press does.
    press(users->child(0));
    EXPECT_TRUE(clicks.empty());
    ASSERT_TRUE(waitUntil([&] { return !clicks.empty(); }));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].handler, QString("itmKickUser"));
    EXPECT_EQ(clicks[0].sender, bar);
    EXPECT_EQ(clicks[0].item, bar->group(1)->item(0));

    // An item removed before its press runs is not run.
    press(users->child(1));
    bar->group(1)->removeItem(bar->group(1)->item(1));
    pumpEvents();
    EXPECT_EQ(clicks.size(), 1u);
}
