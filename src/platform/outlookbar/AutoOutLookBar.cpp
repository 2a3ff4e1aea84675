// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookBar.h"

#include "platform/outlookbar/AutoOutLookBarStore.h"
#include "platform/outlookbar/AutoOutLookCustomizeDialog.h"
#include "platform/outlookbar/AutoOutLookPopupMenu.h"
#include "platform/outlookbar/OutLookBarAccessible.h"
#include "platform/outlookbar/StoredItemDrag.h"
#include "platform/system/RunGuarded.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QSplitter>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

namespace {

// Keeps the bar's groups and turns mouse, wheel and drag events into changes of the open group,
// the scroll position and item clicks. Changes to groups and items end in structureChanged(),
// which first brings top_ back into range through relayout() and then emits groupsChanged(). The
// bar owns its groups but holds plain pointers to items for hover, press and selection, so
// forgetItem() has to run before an item goes away. Event handlers mostly record state and call
// update(); the drawing happens later from that state.
const int kScrollRepeatInterval = 80;

// No object name on purpose: the bar's own parts are no components of the window. The
// accessible name is what a screen reader says for the arrow.
QToolButton* scrollButton(QWidget* bar, Qt::ArrowType arrow, const char* accessibleName) {
    auto* button = new QToolButton(bar);
    button->setAccessibleName(accessibleName);
    button->setArrowType(arrow);
    // While the arrow is held down, clicked is emitted again and again, and each one scrolls a
    // row.
    button->setAutoRepeat(true);
    button->setAutoRepeatInterval(kScrollRepeatInterval);
    // Clicking an arrow leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->hide();
    return button;
}

} // namespace

TAutoOutLookBar::TAutoOutLookBar(QWidget* parent)
    : QWidget(parent), color_(DefaultColor()), groupFont_(font()),
      groupFontColor_(QApplication::palette().color(QPalette::WindowText)), itemFont_(font()),
      itemFontColor_(Qt::white) {
    // Without tracking, Qt sends move events only while a button is held, and the highlight under
    // the mouse would not follow.
    setMouseTracking(true);
    setAcceptDrops(true);
    setMinimumWidth(24);
    setFocusPolicy(Qt::StrongFocus);
    InstallOutLookBarAccessibility();
    // Both arrows must exist before setScrollDelay() below, which uses them without a null check.
    scrollUp_ = scrollButton(this, Qt::UpArrow, "Scroll up");
    scrollDown_ = scrollButton(this, Qt::DownArrow, "Scroll down");
    connect(scrollUp_, &QToolButton::clicked, this, [this] { scrollItems(-1); });
    connect(scrollDown_, &QToolButton::clicked, this, [this] { scrollItems(1); });
    setScrollDelay(scrollDelay_);
}

TAutoOutLookBar::~TAutoOutLookBar() {
    // The dialog's parent is the window, not the bar, so it would outlive the bar. The QPointer is
    // null if the dialog is already gone, and deleting null does nothing.
    delete customize_;
}

void TAutoOutLookBar::setStore(TAutoOutLookBarStore* store) {
    store_ = store;
    update();
}

void TAutoOutLookBar::setPopupMenu(TAutoOutLookPopupMenu* menu) {
    menu_ = menu;
}

// --- Groups ---

TAutoOutLookGroup* TAutoOutLookBar::group(int index) const {
    // Null for an index out of range, so the -1 that stands for "no group" can be passed in.
    return index >= 0 && index < groupCount() ? groups_[size_t(index)].get() : nullptr;
}

int TAutoOutLookBar::indexOf(const TAutoOutLookGroup* group) const {
    auto found =
        std::find_if(groups_.begin(), groups_.end(), [group](const auto& p) { return p.get() == group; });
    return found == groups_.end() ? -1 : int(found - groups_.begin());
}

TAutoOutLookGroup* TAutoOutLookBar::addGroup(const QString& caption, TAutoOutLookIconType iconType) {
    return insertGroup(groupCount(), caption, iconType);
}

TAutoOutLookGroup* TAutoOutLookBar::insertGroup(int index, const QString& caption,
                                                TAutoOutLookIconType iconType) {
    // An index out of range is no error: -5 inserts at the front, 99 at the end.
    index = std::clamp(index, 0, groupCount());
    auto* group = new TAutoOutLookGroup(this);
    group->caption_ = caption;
    group->iconType_ = iconType;
    // The open group stays open when one is inserted before it.
    if (groupCount() > 0 && index <= ActiveGroupIndex()) active_ = ActiveGroupIndex() + 1;
    // The shift of active_ is decided before the group goes in, so the first group of an empty bar
    // leaves a preset active_ alone. With group 1 open, inserting at 1 makes active_ 2, the same
    // group as before.
    groups_.insert(groups_.begin() + index, std::unique_ptr<TAutoOutLookGroup>(group));
    structureChanged();
    return group;
}

// A null group, or one that is not in this bar, is ignored. The group is destroyed here, so the
// caller's pointer is invalid afterwards.
void TAutoOutLookBar::removeGroup(TAutoOutLookGroup* group) {
    int index = indexOf(group);
    if (index < 0) return;
    // Read before the erase, because ActiveGroupIndex() clamps to the current number of groups.
    const int active = ActiveGroupIndex();
    // Clears the hover, press and selection pointers while the group can still list its items.
    for (int i = 0; i < group->itemCount(); ++i)
        forgetItem(group->item(i));
    groups_.erase(groups_.begin() + index);
    // Removing group 0 while 2 is open makes active_ 1, still the same group. When the open group
    // itself goes, active_ stays, so the next group takes its place, or the last one through the
    // clamp.
    if (index < active) active_ = active - 1;
    if (index == active) top_ = 0;
    structureChanged();
}

void TAutoOutLookBar::clearGroups() {
    // Goes through removeGroup() so that item pointers are dropped; groupsChanged() is therefore
    // emitted once for each group.
    while (!groups_.empty())
        removeGroup(groups_.back().get());
    // An empty bar reports active_ as it stands, so an index left from the removed groups would
    // decide which group opens after a refill.
    active_ = 0;
}

// The index to is the group's place after the move: with A, B, C, moving 0 to 2 gives B, C, A.
void TAutoOutLookBar::moveGroup(int from, int to) {
    if (from < 0 || from >= groupCount()) return;
    to = std::clamp(to, 0, groupCount() - 1);
    if (from == to) return;
    // The open group is remembered by pointer, which stays valid while the owning pointers move
    // about, and its index is looked up again afterwards.
    TAutoOutLookGroup* open = ActiveGroup();
    // Ownership is taken out first; otherwise the erase would destroy the group.
    auto moved = std::move(groups_[size_t(from)]);
    groups_.erase(groups_.begin() + from);
    groups_.insert(groups_.begin() + to, std::move(moved));
    active_ = indexOf(open);
    structureChanged();
}

bool TAutoOutLookBar::contains(const TAutoOutLookItem* item) const {
    // Compared by address only: the item may already have been freed.
    return std::any_of(groups_.begin(), groups_.end(),
                       [item](const auto& group) { return item && group->indexOf(item) >= 0; });
}

// The clamp applies to the result only; active_ may lie beyond the last group. If 2 is set on an
// empty bar and three groups are then appended, groups 0, 1 and 2 are open in turn and the last
// stays open.
int TAutoOutLookBar::ActiveGroupIndex() const {
    return groups_.empty() ? active_ : std::clamp(active_, 0, groupCount() - 1);
}

void TAutoOutLookBar::setActiveGroupIndex(int index) {
    // Both tests are needed: with active_ at 5 and two groups, index 1 is already open, but
    // active_ still has to be brought to 1.
    if (index == ActiveGroupIndex() && index == active_) return;
    const int was = ActiveGroupIndex();
    active_ = groups_.empty() ? index : std::clamp(index, 0, groupCount() - 1);
    top_ = 0;
    relayout();
    // Reported only when the open group really changed, and after the layout fits the new one.
    if (ActiveGroupIndex() != was) TellOutLookGroupOpened(this, was, ActiveGroupIndex());
}

TAutoOutLookGroup* TAutoOutLookBar::ActiveGroup() const {
    return group(ActiveGroupIndex());
}

void TAutoOutLookBar::groupChanged(TAutoOutLookGroup*) {
    structureChanged();
}

void TAutoOutLookBar::itemsChanged(TAutoOutLookGroup*) {
    structureChanged();
}

// Compares addresses and never looks into the item.
void TAutoOutLookBar::forgetItem(const TAutoOutLookItem* item) {
    if (hot_ == item) hot_ = nullptr;
    if (pressedItem_ == item) pressedItem_ = nullptr;
    if (selected_ == item) selected_ = nullptr;
}

void TAutoOutLookBar::relayout() {
    const TAutoOutLookGroup* open = ActiveGroup();
    // At least the last item stays in view; with no open group or an empty one, top_ is 0.
    top_ = open ? std::clamp(top_, 0, std::max(0, open->itemCount() - 1)) : 0;
    // Scrolled further than needed (items removed, bar grown): show as many as fit.
    while (top_ > 0 && lastItemFitsFrom(top_ - 1))
        --top_;
    placeScrollButtons();
    update();
}

void TAutoOutLookBar::structureChanged() {
    relayout();
    emit groupsChanged();
}

// --- Look ---

QColor TAutoOutLookBar::DefaultColor() {
    return QApplication::palette().color(QPalette::Button);
}

void TAutoOutLookBar::setColor(const QColor& color) {
    color_ = color;
    update();
}

void TAutoOutLookBar::setGroupFont(const QFont& font, const QColor& color) {
    groupFont_ = font;
    groupFontColor_ = color;
    relayout();
}

void TAutoOutLookBar::setItemFont(const QFont& font, const QColor& color) {
    itemFont_ = font;
    itemFontColor_ = color;
    relayout();
}

void TAutoOutLookBar::setCanSelected(bool canSelected) {
    canSelected_ = canSelected;
    // A selection from before must not stay highlighted once selecting is off.
    if (!canSelected_) selected_ = nullptr;
    update();
}

void TAutoOutLookBar::setScrollDelay(int ms) {
    scrollDelay_ = ms;
    scrollUp_->setAutoRepeatDelay(ms);
    scrollDown_->setAutoRepeatDelay(ms);
}

void TAutoOutLookBar::setSpaceHeight(int pixels) {
    spaceHeight_ = std::max(0, pixels);
    relayout();
}

int TAutoOutLookBar::barWidth() const {
    if (auto* splitter = qobject_cast<QSplitter*>(parentWidget())) {
        const QList<int> sizes = splitter->sizes();
        int index = splitter->indexOf(const_cast<TAutoOutLookBar*>(this));
        // Not every parent splitter need list the bar; if it does not, the plain widget width is
        // used.
        if (index >= 0 && index < sizes.size()) return sizes[index];
    }
    return width();
}

void TAutoOutLookBar::setBarWidth(int width) {
    auto* splitter = qobject_cast<QSplitter*>(parentWidget());
    int index = splitter ? splitter->indexOf(this) : -1;
    if (index < 0) {
        resize(width, height());
        return;
    }
    // The neighbour after the bar (or before it, for a bar at the end) gives or takes the difference.
    QList<int> sizes = splitter->sizes();
    // With sizes 200 and 600, a new width of 250 gives 250 and 550. A bar alone in the splitter
    // gets neighbour -1, and no size is adjusted to match.
    int neighbour = index + 1 < sizes.size() ? index + 1 : index - 1;
    if (neighbour >= 0) sizes[neighbour] = std::max(0, sizes[neighbour] + sizes[index] - width);
    sizes[index] = width;
    splitter->setSizes(sizes);
}

// --- Mouse ---

void TAutoOutLookBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressedHeader_ = groupAt(event->position().toPoint());
    pressedItem_ = itemAt(event->position().toPoint());
    // Kept apart from pressedItem_, which the release clears before it asks whether the press
    // began on an item.
    pressed_ = pressedItem_ != nullptr;
    update();
}

void TAutoOutLookBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const TAutoOutLookItem* hot = itemAt(pos);
    int hotHeader = groupAt(pos);
    // Repaints only when the item or header under the mouse changes, not on every move.
    if (hot != hot_ || hotHeader != hotHeader_) {
        hot_ = hot;
        hotHeader_ = hotHeader;
        update();
    }
}

void TAutoOutLookBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    const QPoint pos = event->position().toPoint();
    const int header = pressedHeader_;
    pressedHeader_ = -1;
    pressedItem_ = nullptr;
    update();
    // A header opens its group only if the button is released over the same header it was pressed
    // on.
    if (header >= 0 && groupAt(pos) == header) {
        setActiveGroupIndex(header);
        return;
    }
    if (!pressed_) return;
    pressed_ = false;
    if (TAutoOutLookItem* item = itemAt(pos)) clickItem(item);
}

void TAutoOutLookBar::leaveEvent(QEvent*) {
    hot_ = nullptr;
    hotHeader_ = -1;
    update();
}

// Selection comes first, so a handler already sees the item in SelectedItem(). The stored item's
// OnClick takes precedence; OnItemClick runs only when there is none.
void TAutoOutLookBar::clickItem(TAutoOutLookItem* item) {
    if (canSelected_) {
        selected_ = item;
        update();
    }
    TAutoOutLookStoredItem* stored = item->StoredItem();
    if (stored && stored->OnClick) {
        auto handler = stored->OnClick;
        RunGuarded([&] { handler(this, item); });
    } else if (OnItemClick) {
        // A copy is called, so a handler that replaces OnItemClick does not destroy the function
        // it is running in.
        auto handler = OnItemClick;
        RunGuarded([&] { handler(this, item); });
    }
}

void TAutoOutLookBar::wheelEvent(QWheelEvent* event) {
    // A wheel notch is 120 units, and finer devices send less at a time. Three turns of 50 add up
    // to 150: one row, with 30 kept. Division truncates towards zero, so -150 gives -1 and keeps
    // -30.
    wheelRest_ += event->angleDelta().y();
    const int rows = wheelRest_ / 120;
    wheelRest_ %= 120;
    // A positive turn, away from the user, moves towards the first item, hence the minus.
    if (rows != 0) scrollItems(-rows);
    event->accept();
}

void TAutoOutLookBar::scrollItems(int rows) {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (!open) return;
    // Steps row by row and asks again each time, so a request for 5 rows stops after 2 if no more
    // can be scrolled.
    for (; rows > 0 && canScrollDown(); --rows)
        ++top_;
    for (; rows < 0 && canScrollUp(); ++rows)
        --top_;
    placeScrollButtons();
    update();
}

// --- Menu and customising ---

bool TAutoOutLookBar::ShowPopupMenu(const QPoint& pos) {
    if (!menu_ || groups_.empty()) return false;
    TAutoOutLookItem* item = itemAt(pos);
    int header = groupAt(pos);
    // Away from any header the menu is for the open group; item may be null there.
    TAutoOutLookGroup* target = header >= 0 ? group(header) : ActiveGroup();
    menu_->Prepare(this, target, item);
    menu_->popup(mapToGlobal(pos));
    return true;
}

TAutoOutLookCustomizeDialog* TAutoOutLookBar::Customize() {
    // Made on first use and then kept; the QPointer turns null if the dialog is destroyed, so the
    // next call makes a new one.
    if (!customize_) customize_ = new TAutoOutLookCustomizeDialog(this, window());
    customize_->show();
    customize_->raise();
    customize_->activateWindow();
    return customize_;
}

// --- Dropping stored items from the customise dialog ---

TAutoOutLookStoredItem* TAutoOutLookBar::droppedStoredItem(const QMimeData* data) const {
    // The drag carries only a name, looked up in the current store; null without a store or a
    // name.
    const QString name = storedItemName(data);
    return store_ && !name.isEmpty() ? store_->findStoredItem(name) : nullptr;
}

void TAutoOutLookBar::dragEnterEvent(QDragEnterEvent* event) {
    // Once the enter event is ignored, Qt sends this drag's moves and drop elsewhere.
    if (groups_.empty() || !droppedStoredItem(event->mimeData())) return event->ignore();
    event->acceptProposedAction();
}

void TAutoOutLookBar::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Resting on a closed group's caption opens it, so the drop can land among its items.
    int header = groupAt(pos);
    if (header >= 0 && header != ActiveGroupIndex()) setActiveGroupIndex(header);
    // Worked out after a group may have opened, since opening one changes the items shown and
    // resets the scrolling.
    dropIndex_ = insertionIndexAt(pos);
    update();
    event->acceptProposedAction();
}

void TAutoOutLookBar::dragLeaveEvent(QDragLeaveEvent*) {
    dropIndex_ = -1;
    update();
}

void TAutoOutLookBar::dropEvent(QDropEvent* event) {
    // A drop comes instead of a leave event, so the mark has to be cleared here too.
    dropIndex_ = -1;
    TAutoOutLookStoredItem* stored = droppedStoredItem(event->mimeData());
    TAutoOutLookGroup* target = ActiveGroup();
    const QPoint pos = event->position().toPoint();
    int header = groupAt(pos);
    if (header >= 0) target = group(header);
    if (!stored || !target) return event->ignore();
    // A drop on a closed group's caption has no position among its items, so the item goes to the
    // end; otherwise the position decides.
    int index = header >= 0 && header != ActiveGroupIndex() ? target->itemCount() : insertionIndexAt(pos);
    target->insertItem(index, stored);
    event->acceptProposedAction();
}
