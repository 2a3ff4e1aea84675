// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PaneScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

// Holds back QScrollBar's own reaction to changes while a Changes object lives, then compares the
// look last painted with the present one to decide whether a repaint is still due. Nested objects
// share one counter, so only the last to end looks. With a null bar, or one of another class, a
// Changes object does nothing.
TPaneScrollBar::TPaneScrollBar(Qt::Orientation orientation, QWidget* parent)
    : QScrollBar(orientation, parent) {}

TPaneScrollBar::Changes::Changes(QScrollBar* bar) : bar_(dynamic_cast<TPaneScrollBar*>(bar)) {
    if (bar_) ++bar_->changing_;
}

TPaneScrollBar::Changes::~Changes() {
    if (bar_ && --bar_->changing_ == 0) bar_->endChanges();
}

TPaneScrollBar::Look TPaneScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect handle =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    return Look{handle, value() == minimum(), value() == maximum(), minimum() == maximum()};
}

void TPaneScrollBar::sliderChange(SliderChange change) {
    // Before its first paint the bar is drawn whole anyway.
    if (changing_ > 0 && painted_ && change != SliderOrientationChange) {
        changed_ = true;
        return;
    }
    QScrollBar::sliderChange(change);
}

void TPaneScrollBar::endChanges() {
    if (!changed_) return;
    changed_ = false;
    // One value change stands for all those held back. A value that goes from 5 to 9 and back to 5
    // in an unchanged range repaints nothing.
    if (look() != drawn_) QScrollBar::sliderChange(SliderValueChange);
}

void TPaneScrollBar::paintEvent(QPaintEvent* event) {
    drawn_ = look();
    painted_ = true;
    QScrollBar::paintEvent(event);
}
