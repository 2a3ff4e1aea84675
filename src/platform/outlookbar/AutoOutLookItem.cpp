// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookItem.h"

#include "platform/outlookbar/AutoOutLookGroup.h"
#include "platform/outlookbar/AutoOutLookStoredItem.h"

// Shows either its own caption and images or those of a stored item, decided anew by
// showsStoredItem() on each read. The caption, image, stored item and default setters write the
// item's own fields and then notify the bar through the group.
int TAutoOutLookItem::Index() const {
    return group_->indexOf(this);
}

void TAutoOutLookItem::setIndex(int index) {
    group_->moveItem(Index(), index);
}

// The guarded pointer turns null when the stored item is destroyed, so the item falls back to its
// own values even though isDefault_ stays set.
bool TAutoOutLookItem::showsStoredItem() const {
    return isDefault_ && storedItem_;
}

QString TAutoOutLookItem::Caption() const {
    return showsStoredItem() ? storedItem_->Caption : caption_;
}

void TAutoOutLookItem::setCaption(const QString& caption) {
    // While a stored item is shown, this text is kept but stays hidden until IsDefault is cleared.
    caption_ = caption;
    changed();
}

void TAutoOutLookItem::setIsDefault(bool isDefault) {
    isDefault_ = isDefault;
    changed();
}

void TAutoOutLookItem::setStoredItem(TAutoOutLookStoredItem* storedItem) {
    storedItem_ = storedItem;
    changed();
}

int TAutoOutLookItem::LargeImage() const {
    return showsStoredItem() ? storedItem_->LargeImage : largeImage_;
}

void TAutoOutLookItem::setLargeImage(int index) {
    largeImage_ = index;
    changed();
}

int TAutoOutLookItem::SmallImage() const {
    return showsStoredItem() ? storedItem_->SmallImage : smallImage_;
}

void TAutoOutLookItem::setSmallImage(int index) {
    smallImage_ = index;
    changed();
}

void TAutoOutLookItem::changed() {
    group_->changed();
}
