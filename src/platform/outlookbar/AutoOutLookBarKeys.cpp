// SPDX-License-Identifier: GPL-3.0-or-later
// The bar from the keyboard: a place on a group's header or on an item of the open group,
// moved in the order the bar shows them, pressed as a click does, with the context menu
// opening over it.
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/OutLookBarAccessible.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <algorithm>

TAutoOutLookBar::KeyPlace TAutoOutLookBar::keyPlace() const {
    if (groups_.empty()) return {};
    const int open = ActiveGroupIndex();
    const int g = keyPlace_.group < 0 ? open : std::clamp(keyPlace_.group, 0, groupCount() - 1);
    const bool onItem = g == open && keyPlace_.item >= 0 && keyPlace_.item < group(g)->itemCount();
    return {g, onItem ? keyPlace_.item : -1};
}

void TAutoOutLookBar::setKeyPlace(KeyPlace place) {
    keyPlace_ = place;
    scrollToKeyPlace();
    update();
    tellKeyPlace();
}

QRect TAutoOutLookBar::keyPlaceRect() const {
    const KeyPlace place = keyPlace();
    if (place.group < 0) return {};
    if (place.item < 0) return headerRect(place.group);
    return itemRect(group(place.group)->item(place.item));
}

// The headers down to the open group's, its items, then the headers below them.
std::vector<TAutoOutLookBar::KeyPlace> TAutoOutLookBar::keyPlaces() const {
    std::vector<KeyPlace> places;
    const int open = ActiveGroupIndex();
    for (int g = 0; g < groupCount(); ++g) {
        places.push_back({g, -1});
        if (g != open) continue;
        for (int i = 0; i < group(g)->itemCount(); ++i)
            places.push_back({g, i});
    }
    return places;
}

void TAutoOutLookBar::moveKeyPlace(int by) {
    const std::vector<KeyPlace> places = keyPlaces();
    if (places.empty()) return;
    const auto at = std::find(places.begin(), places.end(), keyPlace());
    const int from = at == places.end() ? 0 : int(at - places.begin());
    setKeyPlace(places[size_t(std::clamp(from + by, 0, int(places.size()) - 1))]);
}

void TAutoOutLookBar::pressKeyPlace() {
    const KeyPlace place = keyPlace();
    if (place.group < 0) return;
    if (place.item >= 0) return clickItem(group(place.group)->item(place.item));
    setActiveGroupIndex(place.group);
    setKeyPlace(place);
}

void TAutoOutLookBar::scrollToKeyPlace() {
    const KeyPlace place = keyPlace();
    if (place.item < 0) return;
    const TAutoOutLookItem* item = group(place.group)->item(place.item);
    top_ = std::min(top_, place.item);
    // Down until the item shows whole, or as far as the bar scrolls.
    while (itemRect(item).height() < rowHeight(item->Group()) && canScrollDown())
        ++top_;
    placeScrollButtons();
}

void TAutoOutLookBar::tellKeyPlace() const {
    const KeyPlace place = keyPlace();
    if (hasFocus() && place.group >= 0)
        TellOutLookBarFocus(const_cast<TAutoOutLookBar*>(this), place.group, place.item);
}

void TAutoOutLookBar::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int jump = int(keyPlaces().size());
    if (mods == Qt::ShiftModifier && event->key() == Qt::Key_F10) {
        ShowPopupMenu(keyPlaceRect().center());
        return;
    }
    if (mods != Qt::NoModifier) return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up:
        return moveKeyPlace(-1);
    case Qt::Key_Down:
        return moveKeyPlace(1);
    case Qt::Key_Home:
        return moveKeyPlace(-jump);
    case Qt::Key_End:
        return moveKeyPlace(jump);
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        return pressKeyPlace();
    default:
        return QWidget::keyPressEvent(event);
    }
}

void TAutoOutLookBar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    scrollToKeyPlace();
    update();
    tellKeyPlace();
}

void TAutoOutLookBar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

// The Menu key's menu opens over the keyboard's place, a click's under the mouse.
void TAutoOutLookBar::contextMenuEvent(QContextMenuEvent* event) {
    const bool keys = event->reason() == QContextMenuEvent::Keyboard;
    ShowPopupMenu(keys && !keyPlaceRect().isEmpty() ? keyPlaceRect().center() : event->pos());
    event->accept();
}
