// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar's context menu. The program adds its own items; each time it opens, the menu
// puts its built-in commands for the place clicked above them: over an item the
// shortcut commands, elsewhere the group commands.
#include <QMenu>
#include <QPointer>

class TAutoOutLookBar;
class TAutoOutLookGroup;
class TAutoOutLookItem;

enum TAutoOutLookMenuOption : unsigned {
    aomIconType = 1u << 0,
    aomAddGroup = 1u << 1,
    aomRemoveGroup = 1u << 2,
    aomCustomize = 1u << 3,
    aomRenameGroup = 1u << 4,
    aomRenameItem = 1u << 5,
    aomRemoveItem = 1u << 6,
};
inline constexpr unsigned aomAll = (1u << 7) - 1;

class TAutoOutLookPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TAutoOutLookPopupMenu(QWidget* parent = nullptr);

    // The built-in commands offered, a set of TAutoOutLookMenuOption.
    unsigned Options = aomAll;

    // Rebuilds the built-in part for a click over item (when not null) or else over group.
    void Prepare(TAutoOutLookBar* bar, TAutoOutLookGroup* group, TAutoOutLookItem* item);

    // One built-in command of the menu's table.
    struct Entry;

private:
    void addEntry(const Entry& entry, QAction* before);
    void addSeparatorBefore(QAction* before);
    void run(const Entry& entry);

    QList<QAction*> builtIn_;
    QPointer<TAutoOutLookBar> bar_;
    TAutoOutLookGroup* group_ = nullptr;
    TAutoOutLookItem* item_ = nullptr;
};
