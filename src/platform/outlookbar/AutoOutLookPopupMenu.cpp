// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookPopupMenu.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/system/RunGuarded.h"

#include <vector>

// Builds the menu's built-in commands from two constant tables, one for a click on an item and one
// for a click elsewhere. Prepare() must run before each opening: it drops the previous built-in
// actions, remembers the place clicked and inserts the entries that Options allows. A triggered
// action goes through run(), which checks that the place still exists and then calls the entry's
// function with the bar, group and item.
struct TAutoOutLookPopupMenu::Entry {
    TAutoOutLookMenuOption option;
    const char* text;
    // The item is null for commands from kOverGroup; for those from kOverItem, the group is the
    // item's own.
    void (*action)(TAutoOutLookBar& bar, TAutoOutLookGroup* group, TAutoOutLookItem* item);
    // The default -1 marks a plain command, because 0 is already aotLargeIcon.
    int iconType = -1; // for the icon sizes: the size the command sets, shown checked
};

namespace {

using Entry = TAutoOutLookPopupMenu::Entry;

// An answer of the input box; empty when the user cancelled or typed nothing.
QString ask(const char* title, const QString& prompt) {
    return dialogs().InputBox(title, prompt, false);
}

void setLargeIcons(TAutoOutLookBar&, TAutoOutLookGroup* group, TAutoOutLookItem*) {
    group->setIconType(aotLargeIcon);
}

void setSmallIcons(TAutoOutLookBar&, TAutoOutLookGroup* group, TAutoOutLookItem*) {
    group->setIconType(aotSmallIcon);
}

void addGroup(TAutoOutLookBar& bar, TAutoOutLookGroup*, TAutoOutLookItem*) {
    const QString caption = ask("Add Group", "Name of the new group:");
    if (caption.isEmpty()) return;
    bar.setActiveGroupIndex(bar.addGroup(caption, aotSmallIcon)->Index());
}

void removeGroup(TAutoOutLookBar& bar, TAutoOutLookGroup* group, TAutoOutLookItem*) {
    bar.removeGroup(group);
}

void renameGroup(TAutoOutLookBar&, TAutoOutLookGroup* group, TAutoOutLookItem*) {
    const QString caption =
        ask("Rename Group", QString("New name for the group \"%1\":").arg(group->Caption()));
    if (!caption.isEmpty()) group->setCaption(caption);
}

void customize(TAutoOutLookBar& bar, TAutoOutLookGroup*, TAutoOutLookItem*) {
    bar.Customize();
}

void removeItem(TAutoOutLookBar&, TAutoOutLookGroup*, TAutoOutLookItem* item) {
    item->Group()->removeItem(item);
}

void renameItem(TAutoOutLookBar&, TAutoOutLookGroup*, TAutoOutLookItem* item) {
    const QString caption =
        ask("Rename ShortCut", QString("New name for the shortcut \"%1\":").arg(item->Caption()));
    if (caption.isEmpty()) return;
    // A name of its own: the item no longer follows its stored item's caption.
    item->setCaption(caption);
    // Cleared after the caption is set, so the shown text goes straight from the stored caption to
    // the new one. The other way round, the item's old caption would be announced in between.
    item->setIsDefault(false);
}

using Sections = std::vector<std::vector<Entry>>;

const Sections kOverItem = {{
    {aomRemoveItem, "Remove ShortCut", removeItem},
    {aomRenameItem, "Rename ShortCut", renameItem},
}};

// Each inner list is a section, and separators are placed between sections.
const Sections kOverGroup = {
    {{aomIconType, "Large Icons", setLargeIcons, aotLargeIcon},
     {aomIconType, "Small Icons", setSmallIcons, aotSmallIcon}},
    {{aomAddGroup, "Add Group", addGroup},
     {aomRemoveGroup, "Remove Group", removeGroup},
     {aomRenameGroup, "Rename Group", renameGroup}},
    {{aomCustomize, "Customize...", customize}},
};

} // namespace

TAutoOutLookPopupMenu::TAutoOutLookPopupMenu(QWidget* parent) : QMenu(parent) {}

void TAutoOutLookPopupMenu::Prepare(TAutoOutLookBar* bar, TAutoOutLookGroup* group, TAutoOutLookItem* item) {
    // Only actions recorded in builtIn_ are deleted; the program's own stay in the menu.
    for (QAction* action : builtIn_) {
        removeAction(action);
        delete action;
    }
    builtIn_.clear();
    bar_ = bar;
    item_ = item;
    group_ = item ? item->Group() : group;

    // Read after the old built-in actions are gone, so it is the program's first action. It is
    // null when there are none, and inserting before null appends.
    QAction* firstOwn = actions().value(0);
    bool any = false;
    for (const auto& section : item ? kOverItem : kOverGroup) {
        bool sectionStarted = false;
        for (const Entry& entry : section) {
            if (!(Options & entry.option)) continue;
            // The separator waits for a section's first allowed entry, so filtered-out sections
            // leave no stray lines. With only aomIconType and aomCustomize set, the menu reads
            // Large Icons, Small Icons, separator, Customize...
            if (any && !sectionStarted) addSeparatorBefore(firstOwn);
            sectionStarted = any = true;
            addEntry(entry, firstOwn);
        }
    }
    if (any && firstOwn) addSeparatorBefore(firstOwn);
}

void TAutoOutLookPopupMenu::addEntry(const Entry& entry, QAction* before) {
    auto* action = new QAction(entry.text, this);
    if (entry.iconType >= 0) {
        action->setCheckable(true);
        action->setChecked(group_ && group_->IconType() == entry.iconType);
    }
    // The entry is captured by value, so the action does not depend on the reference passed in.
    connect(action, &QAction::triggered, this, [this, entry] { RunGuarded([&] { run(entry); }); });
    insertAction(before, action);
    builtIn_.append(action);
}

void TAutoOutLookPopupMenu::addSeparatorBefore(QAction* before) {
    // Separators are recorded too, so the next Prepare() removes them with the commands.
    builtIn_.append(insertSeparator(before));
}

void TAutoOutLookPopupMenu::run(const Entry& entry) {
    // The place the menu was opened for may have gone meanwhile.
    if (!bar_) return;
    // group_ and item_ are plain pointers that do not clear themselves, so they are looked up in
    // the bar before a command may use them. When an item was clicked, the item alone decides.
    if (item_ ? !bar_->contains(item_) : bar_->indexOf(group_) < 0) return;
    entry.action(*bar_, group_, item_);
}
