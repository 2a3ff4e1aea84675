// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookGroup.h"

#include "platform/outlookbar/AutoOutLookBar.h"

#include <algorithm>

// Owns the items of one group in display order and reports what happens to them to the bar.
// Changes to the list itself go out as itemsChanged(), while changes to a caption, icon size or
// item content go through changed() as groupChanged(). All ways of adding end in insertItem(int).
// Positions are not stored but searched for on demand, so they stay right after moves and
// removals.
TAutoOutLookGroup::~TAutoOutLookGroup() = default;

int TAutoOutLookGroup::Index() const {
    return bar_->indexOf(this);
}

void TAutoOutLookGroup::setIndex(int index) {
    bar_->moveGroup(Index(), index);
}

void TAutoOutLookGroup::setCaption(const QString& caption) {
    caption_ = caption;
    changed();
}

void TAutoOutLookGroup::setIconType(TAutoOutLookIconType iconType) {
    iconType_ = iconType;
    changed();
}

TAutoOutLookItem* TAutoOutLookGroup::item(int index) const {
    return index >= 0 && index < itemCount() ? items_[size_t(index)].get() : nullptr;
}

int TAutoOutLookGroup::indexOf(const TAutoOutLookItem* item) const {
    auto found =
        std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    return found == items_.end() ? -1 : int(found - items_.begin());
}

TAutoOutLookItem* TAutoOutLookGroup::addItem() {
    return insertItem(itemCount());
}

TAutoOutLookItem* TAutoOutLookGroup::insertItem(int index) {
    // With three items, 9 becomes 3 (append) and -2 becomes 0.
    index = std::clamp(index, 0, itemCount());
    auto* item = new TAutoOutLookItem(this);
    items_.insert(items_.begin() + index, std::unique_ptr<TAutoOutLookItem>(item));
    bar_->itemsChanged(this);
    return item;
}

TAutoOutLookItem* TAutoOutLookGroup::addItem(TAutoOutLookStoredItem* stored) {
    return insertItem(itemCount(), stored);
}

TAutoOutLookItem* TAutoOutLookGroup::insertItem(int index, TAutoOutLookStoredItem* stored) {
    TAutoOutLookItem* item = insertItem(index);
    // The fields are set directly, so one changed() covers both where the setters would send two.
    item->storedItem_ = stored;
    item->isDefault_ = true;
    changed();
    return item;
}

void TAutoOutLookGroup::removeItem(TAutoOutLookItem* item) {
    int index = indexOf(item);
    if (index < 0) return;
    // Must come before the erase, which frees the item, so that the bar is handed a live pointer.
    bar_->forgetItem(item);
    items_.erase(items_.begin() + index);
    bar_->itemsChanged(this);
}

void TAutoOutLookGroup::clearItems() {
    for (const auto& item : items_)
        bar_->forgetItem(item.get());
    items_.clear();
    bar_->itemsChanged(this);
}

void TAutoOutLookGroup::moveItem(int from, int to) {
    // Also rules out an empty list, for which the clamp below would have an upper bound of -1.
    if (from < 0 || from >= itemCount()) return;
    to = std::clamp(to, 0, itemCount() - 1);
    if (from == to) return;
    auto moved = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    // The target is the position after the move: moving 0 to 2 in A, B, C leaves B, C after the
    // erase and gives B, C, A.
    items_.insert(items_.begin() + to, std::move(moved));
    bar_->itemsChanged(this);
}

void TAutoOutLookGroup::changed() {
    bar_->groupChanged(this);
}
