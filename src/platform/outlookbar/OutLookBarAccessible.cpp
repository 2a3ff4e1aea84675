// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/OutLookBarAccessible.h"

#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookGroup.h"
#include "platform/outlookbar/AutoOutLookItem.h"

#include <QMetaObject>
#include <QWidget>
#include <QWindow>

namespace {

// Presents the bar to assistive technology as a tree of bar, groups and items. The factory makes
// the bar's interface; those of groups and items are made when first asked for, kept by position,
// and released by their parent's destructor. They hold no group or item pointer but look theirs up
// at each call, so after a removal one reports itself invalid or describes whatever now stands at
// its place. Focus and state events go out through the same kept interfaces that readers get by
// walking the tree.
QAccessibleInterface* barFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TAutoOutLookBar")) return nullptr;
    auto* bar = qobject_cast<TAutoOutLookBar*>(object);
    return bar ? new TOutLookBarAccessible(bar) : nullptr;
}

// The interface kept for index in ids, made by make the first time it is asked for.
template <typename Make>
QAccessibleInterface* cached(QHash<int, QAccessible::Id>& ids, int index, Make make) {
    // Only the id is kept here; Qt holds the interface and gives it back for the id, so repeated
    // questions about one place get the same object.
    if (const auto found = ids.constFind(index); found != ids.constEnd())
        return QAccessible::accessibleInterface(*found);
    QAccessibleInterface* made = make();
    // Registering hands the interface to Qt. Groups and items have no QObject whose end would
    // release them, so forget() must do it by id.
    ids.insert(index, QAccessible::registerAccessibleInterface(made));
    return made;
}

// Deleting a group's interface runs its destructor, which forgets its items in turn, so the bar
// need only forget its groups.
void forget(const QHash<int, QAccessible::Id>& ids) {
    for (const QAccessible::Id id : ids)
        QAccessible::deleteAccessibleInterface(id);
}

// An empty rectangle stays empty instead of gaining a screen position, so that callers can take
// isEmpty() to mean not shown.
QRect onScreen(const QWidget* widget, const QRect& local) {
    return local.isEmpty() ? QRect() : QRect(widget->mapToGlobal(local.topLeft()), local.size());
}

// The interface of a group (item -1) or of one of its items.
QAccessibleInterface* partOf(TAutoOutLookBar* bar, int group, int item) {
    // Asks Qt for the bar's interface instead of making one, so that events name the objects
    // readers already know. A negative group gives null.
    QAccessibleInterface* barInterface = QAccessible::queryAccessibleInterface(bar);
    QAccessibleInterface* groupInterface = barInterface ? barInterface->child(group) : nullptr;
    return item < 0 || !groupInterface ? groupInterface : groupInterface->child(item);
}

QString readAs(const TAutoOutLookBar* bar, const QString& caption) {
    return bar->ReadCaptionAs ? bar->ReadCaptionAs(caption) : caption;
}

// Both numbers must match: with the key place at {1, 2}, item 2 of group 1 has the focus and the
// header of group 1, which is {1, -1}, has not.
bool hasKeyPlace(const TAutoOutLookBar* bar, int group, int item) {
    return bar->hasFocus() && bar->keyPlace() == TAutoOutLookBar::KeyPlace{group, item};
}

} // namespace

void InstallOutLookBarAccessibility() {
    // A static local is initialised once, so later calls install nothing. This has to run before
    // Qt is first asked for a bar's interface, as Qt keeps the one it finds for an object.
    static const bool installed = (QAccessible::installFactory(barFactory), true);
    (void)installed;
}

void TellOutLookBarFocus(TAutoOutLookBar* bar, int group, int item) {
    // With no reader active, no interfaces are built just to announce something.
    if (!QAccessible::isActive()) return;
    if (QAccessibleInterface* part = partOf(bar, group, item)) {
        QAccessibleEvent focus(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void TellOutLookGroupOpened(TAutoOutLookBar* bar, int was, int now) {
    if (!QAccessible::isActive()) return;
    QAccessible::State changed;
    // In this event the flags say which states changed, not their new values; a reader gets those
    // from state(). Opening or closing a group flips all three.
    changed.selected = changed.expanded = changed.collapsed = true;
    // Both groups are told, the one that closed and the one that opened; a -1 for either has no
    // part and sends nothing.
    for (const int g : {was, now}) {
        if (QAccessibleInterface* part = partOf(bar, g, -1)) {
            QAccessibleStateChangeEvent event(part, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

// --- The bar ---

TOutLookBarAccessible::TOutLookBarAccessible(TAutoOutLookBar* bar)
    : QAccessibleWidget(bar, QAccessible::PageTabList) {}

TOutLookBarAccessible::~TOutLookBarAccessible() {
    forget(groups_);
}

TAutoOutLookBar* TOutLookBarAccessible::bar() const {
    return static_cast<TAutoOutLookBar*>(widget());
}

// The groups first, then the bar's own widgets (its scroll buttons).
int TOutLookBarAccessible::childCount() const {
    return bar()->groupCount() + QAccessibleWidget::childCount();
}

QAccessibleInterface* TOutLookBarAccessible::child(int index) const {
    const int groups = bar()->groupCount();
    if (index < 0) return nullptr;
    // With three groups, index 4 is the bar's own child 1. childCount and indexOfChild count in
    // the same order and must stay in step with this.
    if (index >= groups) return QAccessibleWidget::child(index - groups);
    return cached(groups_, index, [&] { return new TOutLookGroupAccessible(bar(), index); });
}

int TOutLookBarAccessible::indexOfChild(const QAccessibleInterface* child) const {
    if (auto* group = dynamic_cast<const TOutLookGroupAccessible*>(child))
        return group->isValid() ? group->index() : -1;
    const int widget = QAccessibleWidget::indexOfChild(child);
    // A miss must stay -1: with three groups, adding the offset would turn it into 2, the last
    // group.
    return widget < 0 ? -1 : bar()->groupCount() + widget;
}

QAccessibleInterface* TOutLookBarAccessible::childAt(int x, int y) const {
    const QPoint at = bar()->mapFromGlobal(QPoint(x, y));
    // Headers are tried first, then items, which belong to the open group, and last the bar's own
    // widgets.
    if (const int header = bar()->groupAt(at); header >= 0) return child(header);
    if (TAutoOutLookItem* item = bar()->itemAt(at)) {
        QAccessibleInterface* open = child(bar()->ActiveGroupIndex());
        return open ? open->child(item->Index()) : nullptr;
    }
    return QAccessibleWidget::childAt(x, y);
}

QAccessibleInterface* TOutLookBarAccessible::focusChild() const {
    const TAutoOutLookBar::KeyPlace place = bar()->keyPlace();
    if (!bar()->hasFocus() || place.group < 0) return QAccessibleWidget::focusChild();
    return partOf(bar(), place.group, place.item);
}

// --- What groups and items share ---

QWindow* TOutLookPartAccessible::window() const {
    return bar_ ? bar_->window()->windowHandle() : nullptr;
}

void* TOutLookPartAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast picks the action base before the pointer becomes void*; with two base classes the
    // address of this may differ from it.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

// --- A group ---

TOutLookGroupAccessible::~TOutLookGroupAccessible() {
    forget(items_);
}

TAutoOutLookGroup* TOutLookGroupAccessible::group() const {
    return bar() ? bar()->group(index_) : nullptr;
}

bool TOutLookGroupAccessible::isValid() const {
    return group() != nullptr;
}

QAccessibleInterface* TOutLookGroupAccessible::parent() const {
    return bar() ? QAccessible::queryAccessibleInterface(bar()) : nullptr;
}

QAccessibleInterface* TOutLookGroupAccessible::child(int index) const {
    const TAutoOutLookGroup* g = group();
    // Checked before the cache, which may still keep interfaces for places beyond the end after
    // items were removed.
    if (!g || index < 0 || index >= g->itemCount()) return nullptr;
    return cached(items_, index, [&] { return new TOutLookItemAccessible(bar(), index_, index); });
}

int TOutLookGroupAccessible::childCount() const {
    const TAutoOutLookGroup* g = group();
    return g ? g->itemCount() : 0;
}

int TOutLookGroupAccessible::indexOfChild(const QAccessibleInterface* child) const {
    auto* item = dynamic_cast<const TOutLookItemAccessible*>(child);
    // Comparing pointers works because parent() reaches the group through the bar's cache; an item
    // of another group gives -1.
    return item && item->isValid() && item->parent() == this ? item->index() : -1;
}

QAccessibleInterface* TOutLookGroupAccessible::childAt(int x, int y) const {
    // A closed group has no items on the screen, so no point can hit one.
    if (!bar() || bar()->ActiveGroupIndex() != index_) return nullptr;
    const TAutoOutLookItem* item = bar()->itemAt(bar()->mapFromGlobal(QPoint(x, y)));
    return item ? child(item->Index()) : nullptr;
}

QString TOutLookGroupAccessible::text(QAccessible::Text t) const {
    const TAutoOutLookGroup* g = group();
    return g && t == QAccessible::Name ? readAs(bar(), g->Caption()) : QString();
}

QRect TOutLookGroupAccessible::rect() const {
    return bar() ? onScreen(bar(), bar()->headerRect(index_)) : QRect();
}

QAccessible::State TOutLookGroupAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const bool open = bar()->ActiveGroupIndex() == index_;
    state.selectable = true;
    state.selected = open;
    state.expandable = true;
    state.expanded = open;
    state.collapsed = !open;
    state.invisible = !bar()->isVisible();
    state.focusable = true;
    state.focused = hasKeyPlace(bar(), index_, -1);
    return state;
}

void TOutLookGroupAccessible::doAction(const QString& actionName) {
    // Opens the group at once, unlike an item's press, which is queued.
    if (actionName == pressAction() && isValid()) bar()->setActiveGroupIndex(index_);
}

// --- An item ---

TAutoOutLookItem* TOutLookItemAccessible::item() const {
    const TAutoOutLookGroup* g = bar() ? bar()->group(group_) : nullptr;
    return g ? g->item(index_) : nullptr;
}

bool TOutLookItemAccessible::isValid() const {
    return item() != nullptr;
}

QAccessibleInterface* TOutLookItemAccessible::parent() const {
    // Goes through the bar's child() so that the result is the kept group interface, which the
    // group's indexOfChild relies on.
    QAccessibleInterface* barInterface = bar() ? QAccessible::queryAccessibleInterface(bar()) : nullptr;
    return barInterface ? barInterface->child(group_) : nullptr;
}

QString TOutLookItemAccessible::text(QAccessible::Text t) const {
    const TAutoOutLookItem* i = item();
    return i && t == QAccessible::Name ? readAs(bar(), i->Caption()) : QString();
}

QRect TOutLookItemAccessible::rect() const {
    const TAutoOutLookItem* i = item();
    // i is null when the bar has gone, so bar() is used only while it is there.
    return i ? onScreen(bar(), bar()->itemRect(i)) : QRect();
}

QAccessible::State TOutLookItemAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    // Only the open group's items in view are on the screen.
    state.invisible = !bar()->isVisible() || rect().isEmpty();
    state.offscreen = state.invisible;
    state.focusable = true;
    state.focused = hasKeyPlace(bar(), group_, index_);
    return state;
}

// Run after the call that asked for it has returned, as a button's press is: the command
// may ask for its parameters in a box, or wait for its reply, and the caller must not.
void TOutLookItemAccessible::doAction(const QString& actionName) {
    TAutoOutLookItem* i = item();
    if (actionName != pressAction() || !i) return;
    // The queued call captures the bar and the item, not this interface, which may be deleted
    // before the call runs.
    QPointer<TAutoOutLookBar> target = bar();
    QMetaObject::invokeMethod(
        target,
        [target, i] {
            // The item may have been removed while the call waited, so the bar is asked whether it
            // still has it before the click.
            if (target && target->contains(i)) target->clickItem(i);
        },
        Qt::QueuedConnection);
}
