// SPDX-License-Identifier: GPL-3.0-or-later
// The bar's drawing: flat captions for the groups, the open group's items on the bar's
// colour, a soft highlight under the mouse and a mark where a dragged item would land.
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Paints in layers: background, the open group's items and the drop mark, then all headers, and
// the keyboard frame last so that nothing covers it. The helpers are const and only read what the
// event handlers stored, such as hot_, pressedItem_ and dropIndex_, so a change there shows only
// after an update().
const int kRadius = 4;
const int kTextPadding = 8;

// A translucent white or black, so the bar's own colour shows through whatever it is.
QColor overlay(bool light, int alpha) {
    return light ? QColor(255, 255, 255, alpha) : QColor(0, 0, 0, alpha);
}

} // namespace

void TAutoOutLookBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!painter.isActive()) return; // nothing to paint on, e.g. while the bar has no size
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), color_);
    const TAutoOutLookGroup* open = ActiveGroup();
    if (open) {
        // The clip keeps partly visible items and the drop mark inside the item area. The restore
        // below must come before the headers, which would otherwise be clipped too.
        painter.save();
        painter.setClipRect(itemArea());
        for (int i = top_; i < open->itemCount(); ++i) {
            // Items are laid out downwards, so the first one without a visible rectangle ends the
            // loop.
            if (itemRect(open->item(i)).isEmpty()) break;
            paintItem(painter, open->item(i));
        }
        paintDropMark(painter);
        painter.restore();
    }
    for (int i = 0; i < groupCount(); ++i)
        paintHeader(painter, i);
    paintKeyFrame(painter);
}

// The keyboard's place, while the bar has the focus.
void TAutoOutLookBar::paintKeyFrame(QPainter& painter) const {
    const QRect r = keyPlaceRect();
    if (!hasFocus() || r.isEmpty()) return;
    painter.setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2));
    painter.setBrush(Qt::NoBrush);
    // The pen is 2 wide and centred on the outline; moving in by 1 keeps the whole stroke inside
    // the rectangle.
    painter.drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), kRadius, kRadius);
}

void TAutoOutLookBar::paintHeader(QPainter& painter, int groupIndex) const {
    const QRect r = headerRect(groupIndex);
    const QPalette& pal = QApplication::palette();
    QColor face = pal.color(QPalette::Button);
    // The pressed look goes before the hover look, since a pressed header is usually under the
    // mouse as well.
    if (groupIndex == pressedHeader_) {
        face = face.darker(112);
    } else if (groupIndex == hotHeader_) {
        face = face.lighter(106);
    }
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, face.lighter(108));
    gradient.setColorAt(1, face.darker(106));
    painter.fillRect(r, gradient);
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.setPen(pal.color(QPalette::Light));
    painter.drawLine(r.topLeft(), r.topRight());

    painter.setFont(groupFont_);
    painter.setPen(groupFontColor_);
    const QRect text = r.adjusted(kTextPadding, 0, -kTextPadding, 0);
    const QString caption =
        QFontMetrics(groupFont_).elidedText(group(groupIndex)->Caption(), Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignCenter, caption);
}

void TAutoOutLookBar::paintItem(QPainter& painter, const TAutoOutLookItem* item) const {
    // Rows count from the first item shown: item 5 with top_ at 3 is in row 2.
    const QRect r = rowRect(item->Index() - top_, item->Group());
    // True for a dark bar colour (lightness below 128), where the hover overlay has to be white to
    // be seen.
    const bool lightBar = color_.lightness() < 128;
    QColor fill = Qt::transparent;
    // Looks pressed only while the mouse is still over it; dragged off, it falls back to the
    // selected look or none. The overlay is the opposite shade of the hover one.
    if (item == pressedItem_ && item == hot_) {
        fill = overlay(!lightBar, 60);
    } else if (item == selected_) {
        fill = QApplication::palette().color(QPalette::Highlight);
        fill.setAlpha(110);
    } else if (item == hot_) {
        fill = overlay(lightBar, 45);
    }
    // Transparent has alpha 0, so an item in no special state gets no fill.
    if (fill.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
        painter.fillPath(path, fill);
    }

    painter.setFont(itemFont_);
    painter.setPen(itemFontColor_);
    const QFontMetrics metrics(itemFont_);
    const QRect text = r.adjusted(kTextPadding, 0, -kTextPadding, 0);
    if (item->Group()->IconType() == aotLargeIcon) {
        // Large items have room for two lines; longer captions are cut at the end.
        const QString caption = metrics.elidedText(item->Caption(), Qt::ElideRight, 2 * text.width());
        painter.drawText(text, Qt::AlignCenter | Qt::TextWordWrap, caption);
    } else {
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(item->Caption(), Qt::ElideRight, text.width()));
    }
}

void TAutoOutLookBar::paintDropMark(QPainter& painter) const {
    const TAutoOutLookGroup* open = ActiveGroup();
    if (dropIndex_ < 0 || !open) return;
    // Asks for a row, not an item's rectangle, as the insertion point may be after the last item.
    const QRect r = rowRect(dropIndex_ - top_, open);
    // Puts the line in the middle of the gap above the row: a space of 7 gives 4 pixels up, a
    // space of 0 puts it on the row's top edge.
    const int y = r.top() - (spaceHeight_ + 1) / 2;
    painter.setPen(QPen(QApplication::palette().color(QPalette::Highlight), 2));
    painter.drawLine(r.left(), y, r.right(), y);
}
