// SPDX-License-Identifier: GPL-3.0-or-later
// Where the bar puts things: the captions of the groups up to the open one at the
// top, the others at the bottom, the open group's items in between.
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QFontMetrics>
#include <QToolButton>
#include <algorithm>

namespace {
// Computes the rectangles of captions and items afresh on each call from the bar's size, the
// fonts, the open group and top_. Nothing is cached, so painting, hit tests and scrolling agree as
// long as they all ask here. rowRect gives a full row counted from the first one shown, even
// outside the visible area, while itemRect cuts it to that area and is empty for an item out of
// view. The scroll limits build on lastItemFitsFrom, which relayout and scrollItems consult before
// moving top_.
const int kItemMargin = 4;    // between the bar's edge and an item's highlight
const int kScrollButton = 18; // side of a scroll button
} // namespace

int TAutoOutLookBar::headerHeight() const {
    return std::max(QFontMetrics(groupFont_).height() + 10, 22);
}

int TAutoOutLookBar::rowHeight(const TAutoOutLookGroup* group) const {
    const int text = QFontMetrics(itemFont_).height();
    // With a text height of 16, a large row is 48 pixels high and a small one 24. A null group
    // counts as small.
    return group && group->IconType() == aotLargeIcon ? 2 * text + 16 : text + 8;
}

QRect TAutoOutLookBar::headerRect(int groupIndex) const {
    if (groupIndex < 0 || groupIndex >= groupCount()) return QRect();
    const int h = headerHeight();
    const int active = ActiveGroupIndex();
    // In a bar 400 high with captions of 22, four groups and group 1 open, the captions start at
    // 0, 22, 356 and 378.
    const int top = groupIndex <= active ? groupIndex * h : height() - (groupCount() - groupIndex) * h;
    return QRect(0, top, width(), h);
}

QRect TAutoOutLookBar::itemArea() const {
    if (groups_.empty()) return rect();
    const int h = headerHeight();
    const int active = ActiveGroupIndex();
    const int top = (active + 1) * h;
    const int bottom = height() - (groupCount() - active - 1) * h;
    // In the same bar the items get 44 up to 356, which is 312 pixels. A bar too low for its
    // captions gets height 0, not a negative one.
    return QRect(0, top, width(), std::max(0, bottom - top));
}

QRect TAutoOutLookBar::rowRect(int row, const TAutoOutLookGroup* group) const {
    const QRect area = itemArea();
    const int h = rowHeight(group);
    // A gap comes before each row, the first included: with gap 7 and height 24, rows start 7, 38
    // and 69 below the area's top.
    const int y = area.top() + spaceHeight_ + row * (h + spaceHeight_);
    return QRect(area.left() + kItemMargin, y, std::max(0, area.width() - 2 * kItemMargin), h);
}

QRect TAutoOutLookBar::itemRect(const TAutoOutLookItem* item) const {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (!item || item->Group() != open) return QRect();
    const int row = open->indexOf(item) - top_;
    if (row < 0) return QRect();
    const QRect r = rowRect(row, open);
    const QRect area = itemArea();
    return r.top() < area.bottom() ? r.intersected(area) : QRect();
}

TAutoOutLookItem* TAutoOutLookBar::itemAt(const QPoint& pos) const {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (!open || !itemArea().contains(pos)) return nullptr;
    for (int i = top_; i < open->itemCount(); ++i) {
        const QRect r = itemRect(open->item(i));
        // Rows run downwards, so once one is out of view the later ones are too.
        if (r.isEmpty()) break;
        if (r.contains(pos)) return open->item(i);
    }
    return nullptr;
}

int TAutoOutLookBar::groupAt(const QPoint& pos) const {
    for (int i = 0; i < groupCount(); ++i)
        if (headerRect(i).contains(pos)) return i;
    return -1;
}

int TAutoOutLookBar::insertionIndexAt(const QPoint& pos) const {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (!open) return -1;
    for (int i = top_; i < open->itemCount(); ++i) {
        const QRect r = rowRect(i - top_, open);
        // The upper half of a row means before its item, the lower half after it; below the last
        // row the item is appended.
        if (pos.y() < r.center().y()) return i;
    }
    return open->itemCount();
}

bool TAutoOutLookBar::lastItemFitsFrom(int top) const {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (!open || open->itemCount() == 0) return true;
    // Needs the full row, as the rectangle from itemRect is already cut to the area and would seem
    // to fit.
    return rowRect(open->itemCount() - 1 - top, open).bottom() <= itemArea().bottom();
}

bool TAutoOutLookBar::canScrollUp() const {
    return top_ > 0;
}

bool TAutoOutLookBar::canScrollDown() const {
    return !lastItemFitsFrom(top_);
}

void TAutoOutLookBar::placeScrollButtons() {
    const QRect area = itemArea();
    const int x = area.right() - kScrollButton - 1;
    scrollUp_->setGeometry(x, area.top() + 2, kScrollButton, kScrollButton);
    scrollDown_->setGeometry(x, area.bottom() - kScrollButton - 1, kScrollButton, kScrollButton);
    // 40 pixels: two buttons of 18 with 2 pixels clear above and below. In less room they would
    // overlap, so both stay hidden.
    const bool room = area.height() >= 2 * kScrollButton + 4;
    scrollUp_->setVisible(room && canScrollUp());
    scrollDown_->setVisible(room && canScrollDown());
}

void TAutoOutLookBar::resizeEvent(QResizeEvent*) {
    relayout();
}
