// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's caret as a read-only text has one: moved by the arrows, Home and End (with
// Ctrl, to the text's ends) and the page keys, Shift with them selecting; drawn with a
// focus frame while the pane has the focus; every change of caret or selection told once.
#include "platform/widgets/Memo.h"
#include "platform/widgets/MemoImpl.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

using namespace memo;

namespace {

enum class Move { Left, Right, Up, Down, LineStart, LineEnd, TextStart, TextEnd, PageUp, PageDown };

// Shift is in no row, since it only decides whether a move selects. A pair that is not listed,
// such as Ctrl with Left, matches nothing and is ignored.
const struct {
    int key;
    bool ctrl;
    Move move;
} kCaretKeys[] = {
    {Qt::Key_Left, false, Move::Left},      {Qt::Key_Right, false, Move::Right},
    {Qt::Key_Up, false, Move::Up},          {Qt::Key_Down, false, Move::Down},
    {Qt::Key_Home, false, Move::LineStart}, {Qt::Key_End, false, Move::LineEnd},
    {Qt::Key_Home, true, Move::TextStart},  {Qt::Key_End, true, Move::TextEnd},
    {Qt::Key_PageUp, false, Move::PageUp},  {Qt::Key_PageDown, false, Move::PageDown},
};

} // namespace

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Keypad arrows count as plain ones, and Shift is read again below. Alt or Meta leaves the key
    // to the parent widget.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods != Qt::NoModifier && mods != Qt::ControlModifier) return event->ignore();
    const bool ctrl = mods == Qt::ControlModifier;
    for (const auto& k : kCaretKeys) {
        if (k.key != event->key() || k.ctrl != ctrl) continue;
        moveCaret(int(k.move), event->modifiers() & Qt::ShiftModifier);
        return;
    }
    event->ignore();
}

void TMemo::moveCaret(int move, bool select) {
    const Pos at = d->cursor;
    // At least one row, so the page keys still move in a viewport lower than a line.
    const int rows = std::max(1, viewport()->height() / d->metrics.lineHeight);
    Pos to = at;
    switch (Move(move)) {
    case Move::Left:
        to = at.column > 0 ? Pos{at.line, at.column - 1} : d->clamp(at.line - 1, INT_MAX);
        // At the very start the caret stays put, whatever clamp makes of line -1.
        if (at.line == 0 && at.column == 0) to = at;
        break;
    case Move::Right:
        to = at.column < d->columns(at.line) ? Pos{at.line, at.column + 1}
             : at.line + 1 < d->count()      ? Pos{at.line + 1, 0}
                                             : at;
        break;
    case Move::Up:
        // Only the clamped column is kept: going from column 40 through a line of 10 characters
        // continues at column 10.
        to = d->clamp(at.line - 1, at.column);
        break;
    case Move::Down:
        to = d->clamp(at.line + 1, at.column);
        break;
    case Move::LineStart:
        to = {at.line, 0};
        break;
    case Move::LineEnd:
        to = d->clamp(at.line, INT_MAX);
        break;
    case Move::TextStart:
        to = Pos{};
        break;
    case Move::TextEnd:
        to = d->end();
        break;
    case Move::PageUp:
    case Move::PageDown: {
        const int by = Move(move) == Move::PageUp ? -rows : rows;
        to = d->clamp(at.line + by, at.column);
        verticalScrollBar()->setValue(verticalScrollBar()->value() + by);
        break;
    }
    }
    if (d->count() == 0) to = Pos{};
    d->cursor = to;
    // Without Shift the anchor follows the caret, which empties the selection; with Shift it stays
    // as the fixed end.
    if (!select) d->anchor = to;
    keepCaretInView();
    viewport()->update();
    tellSelection();
}

// The least scrolling that shows the caret.
void TMemo::keepCaretInView() {
    // Comes first because a scroll bar cuts any value set to its current range.
    updateScrollRanges();
    const Pos at = d->cursor;
    QScrollBar* v = verticalScrollBar();
    const int rows = std::max(1, viewport()->height() / d->metrics.lineHeight);
    if (at.line < v->value()) v->setValue(at.line);
    if (at.line >= v->value() + rows) v->setValue(at.line - rows + 1);
    QScrollBar* h = horizontalScrollBar();
    // Adding the scroll value back gives a place in the text, which stays valid while the bar
    // moves below.
    const qreal x = caretX() + h->value();
    const int width = viewport()->width();
    if (x < h->value() + kMargin) h->setValue(int(x) - kMargin);
    // The cap keeps a very long line's x within what an int can hold.
    if (x > h->value() + width - kMargin)
        h->setValue(int(std::min(x, qreal(INT_MAX / 2))) - width + 2 * kMargin);
}

// The caret's x in the viewport; a fixed pitch places it without decoding the line.
qreal TMemo::caretX() const {
    const Pos at = d->cursor;
    const qreal left = d->textLeft(horizontalScrollBar()->value());
    if (d->count() == 0) return left;
    if (d->metrics.advance > 0) return left + at.column * d->metrics.advance;
    return left + d->metrics.x(d->shown(at.line), at.column);
}

void TMemo::tellSelection() {
    // The selected range, or none while it is empty wherever the caret is.
    auto range = [](Pos a, Pos b) {
        return a == b ? std::optional<std::pair<Pos, Pos>>() : std::pair{std::min(a, b), std::max(a, b)};
    };
    if (d->anchor == d->toldAnchor && d->cursor == d->toldCursor) return;
    // Compared before the told values are overwritten. The ends are put in order, so swapping
    // anchor and caret changes no selection, and a caret moving without one gives caretMoved
    // alone.
    const bool selected = range(d->anchor, d->cursor) != range(d->toldAnchor, d->toldCursor);
    // Stored before the signals, so a slot that leads back here finds nothing new to tell.
    d->toldAnchor = d->anchor;
    d->toldCursor = d->cursor;
    emit caretMoved();
    if (selected) emit selectionChanged();
}

void TMemo::paintCaret(QPainter& painter) const {
    if (!hasFocus()) return;
    // A one-pixel pen draws the right and bottom edges just outside the rectangle, hence one pixel
    // less each way.
    const QRect frame = viewport()->rect().adjusted(0, 0, -1, -1);
    painter.setPen(palette().color(QPalette::Highlight));
    painter.drawRect(frame);
    const int top = (d->cursor.line - verticalScrollBar()->value()) * d->metrics.lineHeight;
    const qreal x = caretX();
    painter.fillRect(QRectF(x, top, 1.5, d->metrics.lineHeight), d->fontColor);
}

void TMemo::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Frame and caret are painted only with the focus, so gaining it needs a repaint, as losing it
    // does.
    viewport()->update();
}

void TMemo::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}
