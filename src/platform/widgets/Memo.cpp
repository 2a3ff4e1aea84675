// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Memo.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>

namespace {

const int kMargin = 2;        // pixels left of the text, as an edit control keeps
const int kAutoScrollMs = 50; // scroll step while a selection is dragged past an edge

struct Pos {
    int line = 0;
    int column = 0;
    auto operator<=>(const Pos&) const = default;
};

// Horizontal and vertical metrics of the pane's font. A fixed-pitch font (the usual case)
// maps columns to pixels by arithmetic, so even a very long line costs nothing to place.
struct Metrics {
    QFontMetricsF fm{QFont()};
    qreal advance = 0; // per character for a fixed-pitch font, else 0
    int lineHeight = 1;
    qreal ascent = 0;

    void reset(const QFont& font) {
        fm = QFontMetricsF(font);
        advance = QFontInfo(font).fixedPitch() ? fm.horizontalAdvance(QLatin1Char('M')) : 0;
        lineHeight = std::max(1, int(std::ceil(fm.lineSpacing())));
        ascent = fm.ascent();
    }
    qreal step() const { return advance > 0 ? advance : fm.averageCharWidth(); }
    qreal x(const QString& line, int column) const {
        return advance > 0 ? column * advance : fm.horizontalAdvance(line.left(column));
    }
    qreal width(const QString& line) const { return x(line, int(line.size())); }
    // The character under x (the last boundary at or left of it).
    int charAt(const QString& line, qreal at) const {
        const int length = int(line.size());
        if (at <= 0) return 0;
        if (advance > 0) return std::min(length, int(at / advance));
        int lo = 0, hi = length;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (x(line, mid) <= at) {
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        return lo;
    }
    // The character boundary nearest to x.
    int boundaryAt(const QString& line, qreal at) const {
        const int column = charAt(line, at);
        if (column < line.size() && at - x(line, column) > x(line, column + 1) - at) return column + 1;
        return column;
    }
};

bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

struct KeyScroll {
    int key;
    bool ctrl;
    bool vertical;
    QAbstractSlider::SliderAction action;
};

const KeyScroll kKeyScrolls[] = {
    {Qt::Key_Up, false, true, QAbstractSlider::SliderSingleStepSub},
    {Qt::Key_Down, false, true, QAbstractSlider::SliderSingleStepAdd},
    {Qt::Key_PageUp, false, true, QAbstractSlider::SliderPageStepSub},
    {Qt::Key_PageDown, false, true, QAbstractSlider::SliderPageStepAdd},
    {Qt::Key_Home, true, true, QAbstractSlider::SliderToMinimum},
    {Qt::Key_End, true, true, QAbstractSlider::SliderToMaximum},
    {Qt::Key_Left, false, false, QAbstractSlider::SliderSingleStepSub},
    {Qt::Key_Right, false, false, QAbstractSlider::SliderSingleStepAdd},
    {Qt::Key_Home, false, false, QAbstractSlider::SliderToMinimum},
    {Qt::Key_End, false, false, QAbstractSlider::SliderToMaximum},
};

} // namespace

struct TMemo::Impl {
    QStringList lines;
    int longest = -1;         // index of the line with the most characters
    int measuredLongest = -1; // the line longestWidth was measured for
    qreal longestWidth = 0;
    qreal widest = 0; // widest line painted so far; a proportional font can make it wider
    Pos anchor, cursor;
    bool layoutPending = false;
    bool followEnd = false;
    bool selecting = false;
    QPoint dragPos;
    QBasicTimer autoScroll;
    QColor color, fontColor;
    QFont renderFont;
    Metrics metrics;

    void setFont(const QFont& font) {
        renderFont = font;
        // A family this system lacks falls back to a fixed-pitch one, as an output pane wants.
        if (renderFont.styleHint() == QFont::AnyStyle) renderFont.setStyleHint(QFont::TypeWriter);
        metrics.reset(renderFont);
        measuredLongest = -1;
        widest = 0;
    }

    void add(const QString& line) {
        lines.append(line);
        if (longest < 0 || line.size() > lines[longest].size()) longest = int(lines.size()) - 1;
    }

    void forgetLayout() {
        longest = -1;
        measuredLongest = -1;
        widest = 0;
        anchor = cursor = Pos{};
        followEnd = false;
    }

    void findLongest() {
        for (int i = 0; i < lines.size(); ++i)
            if (longest < 0 || lines[i].size() > lines[longest].size()) longest = i;
    }

    qreal contentWidth() {
        if (longest >= 0 && measuredLongest != longest) {
            longestWidth = metrics.width(lines[longest]);
            measuredLongest = longest;
        }
        return std::max(widest, longest >= 0 ? longestWidth : 0.0);
    }

    Pos clamp(int line, int column) const {
        if (lines.isEmpty()) return {};
        line = std::clamp(line, 0, int(lines.size()) - 1);
        return {line, std::clamp(column, 0, int(lines[line].size()))};
    }

    Pos end() const { return lines.isEmpty() ? Pos{} : clamp(int(lines.size()) - 1, INT_MAX); }

    std::pair<Pos, Pos> ordered() const {
        return anchor <= cursor ? std::pair{anchor, cursor} : std::pair{cursor, anchor};
    }

    // left: viewport x of the text's column 0.
    Pos posAt(const QPoint& at, int firstLine, qreal left) const {
        if (lines.isEmpty()) return {};
        const int line = firstLine + int(std::floor(qreal(at.y()) / metrics.lineHeight));
        if (line < 0) return {};
        if (line >= lines.size()) return end();
        return {line, metrics.boundaryAt(lines[line], at.x() - left)};
    }

    void selectWordAt(const QPoint& at, int firstLine, qreal left) {
        const Pos hit = posAt(at, firstLine, left);
        if (lines.isEmpty()) return;
        const QString& line = lines[hit.line];
        int start = std::min(metrics.charAt(line, at.x() - left), int(line.size()) - 1);
        if (start < 0) return;
        int stop = start + 1;
        if (isWordChar(line[start])) {
            while (start > 0 && isWordChar(line[start - 1]))
                --start;
            while (stop < line.size() && isWordChar(line[stop]))
                ++stop;
        }
        anchor = {hit.line, start};
        cursor = {hit.line, stop};
    }
};

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent), d(std::make_unique<Impl>()) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    d->color = palette().color(QPalette::Base);
    d->fontColor = palette().color(QPalette::Text);
    d->setFont(font());
    updateScrollRanges();
}

TMemo::~TMemo() = default;

void TMemo::Clear() {
    d->lines.clear();
    d->forgetLayout();
    horizontalScrollBar()->setValue(0);
    scheduleLayout();
}

void TMemo::Append(const QString& line) {
    if (line.contains(u'\n')) {
        for (QStringView piece : QStringView(line).split(u'\n'))
            d->add((piece.endsWith(u'\r') ? piece.chopped(1) : piece).toString());
    } else {
        d->add(line);
    }
    d->followEnd = true;
    scheduleLayout();
}

int TMemo::LineCount() const {
    return int(d->lines.size());
}

QString TMemo::Line(int index) const {
    return index >= 0 && index < d->lines.size() ? d->lines[index] : QString();
}

QStringList TMemo::Lines() const {
    return d->lines;
}

void TMemo::setLines(const QStringList& lines) {
    d->lines = lines;
    d->forgetLayout();
    d->findLongest();
    verticalScrollBar()->setValue(0);
    scheduleLayout();
}

QString TMemo::SelectedText() const {
    const auto [from, to] = d->ordered();
    if (from == to) return QString();
    const QStringList& lines = d->lines;
    if (from.line == to.line) return lines[from.line].mid(from.column, to.column - from.column);
    qsizetype size = 0;
    for (int i = from.line; i <= to.line; ++i)
        size += lines[i].size() + 1;
    QString text;
    text.reserve(size);
    text += QStringView(lines[from.line]).mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i) {
        text += u'\n';
        text += lines[i];
    }
    text += u'\n';
    text += QStringView(lines[to.line]).left(to.column);
    return text;
}

void TMemo::Select(int fromLine, int fromColumn, int toLine, int toColumn) {
    d->anchor = d->clamp(fromLine, fromColumn);
    d->cursor = d->clamp(toLine, toColumn);
    viewport()->update();
}

void TMemo::SelectAll() {
    d->anchor = Pos{};
    d->cursor = d->end();
    viewport()->update();
}

void TMemo::CopyToClipboard() const {
    const QString text = SelectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

QColor TMemo::Color() const {
    return d->color;
}

void TMemo::setColor(const QColor& color) {
    d->color = color;
    viewport()->update();
}

QColor TMemo::FontColor() const {
    return d->fontColor;
}

void TMemo::setFontColor(const QColor& color) {
    d->fontColor = color;
    viewport()->update();
}

// Appends only record the lines; the scroll bars and the picture follow once per turn.
void TMemo::scheduleLayout() {
    if (d->layoutPending) return;
    d->layoutPending = true;
    QMetaObject::invokeMethod(
        this, [this] { layoutNow(); }, Qt::QueuedConnection);
}

void TMemo::layoutNow() {
    d->layoutPending = false;
    updateScrollRanges();
    if (d->followEnd) {
        d->followEnd = false;
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    viewport()->update();
}

void TMemo::updateScrollRanges() {
    const int rows = std::max(1, viewport()->height() / d->metrics.lineHeight);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, LineCount() - rows));
    v->setPageStep(rows);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    const int content = int(std::ceil(d->contentWidth())) + 2 * kMargin;
    h->setRange(0, std::max(0, content - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, int(d->metrics.step())));
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), d->color);
    painter.setFont(d->renderFont);
    const Metrics& m = d->metrics;
    const int lineHeight = m.lineHeight;
    const int first = verticalScrollBar()->value();
    const qreal left = kMargin - horizontalScrollBar()->value();
    const int width = viewport()->width();
    const auto [from, to] = d->ordered();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    const qreal widestBefore = d->widest;

    for (int row = event->rect().top() / lineHeight; row <= event->rect().bottom() / lineHeight; ++row) {
        const int index = first + row;
        if (index >= LineCount()) break;
        const QString& line = d->lines[index];
        int c0 = 0, c1 = int(line.size());
        if (m.advance > 0) {
            c0 = std::clamp(int(-left / m.advance) - 1, 0, c1);
            c1 = std::clamp(int((width - left) / m.advance) + 2, c0, c1);
        } else {
            d->widest = std::max(d->widest, m.width(line));
        }
        const QString text = line.mid(c0, c1 - c0);
        const QPointF origin(left + m.x(line, c0), row * lineHeight + m.ascent);
        painter.setPen(d->fontColor);
        painter.drawText(origin, text);

        if (from == to || index < from.line || index > to.line) continue;
        const int start = index == from.line ? from.column : 0;
        const int stop = index == to.line ? to.column : int(line.size());
        qreal x0 = left + m.x(line, start), x1 = left + m.x(line, stop);
        if (index < to.line) x1 += m.step(); // the line break is part of the selection
        const QRectF band(x0, row * lineHeight, x1 - x0, lineHeight);
        painter.fillRect(band, highlight);
        painter.save();
        painter.setClipRect(band);
        painter.setPen(highlightedText);
        painter.drawText(origin, text);
        painter.restore();
    }
    if (d->widest > widestBefore) scheduleLayout();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* v = verticalScrollBar();
    const bool atEnd = v->value() == v->maximum();
    updateScrollRanges();
    if (atEnd) v->setValue(v->maximum());
}

void TMemo::scrollContentsBy(int, int) {
    viewport()->update();
}

void TMemo::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        d->setFont(font());
        scheduleLayout();
    }
}

void TMemo::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    for (const KeyScroll& k : kKeyScrolls) {
        if (k.key == event->key() && k.ctrl == ctrl) {
            (k.vertical ? verticalScrollBar() : horizontalScrollBar())->triggerAction(k.action);
            return;
        }
    }
    event->ignore();
}

void TMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    d->cursor = d->posAt(at, verticalScrollBar()->value(), kMargin - horizontalScrollBar()->value());
    if (!(event->modifiers() & Qt::ShiftModifier)) d->anchor = d->cursor;
    d->selecting = true;
    d->dragPos = at;
    viewport()->update();
}

void TMemo::mouseMoveEvent(QMouseEvent* event) {
    if (!d->selecting || !(event->buttons() & Qt::LeftButton)) return;
    d->dragPos = event->position().toPoint();
    dragTo(d->dragPos);
}

void TMemo::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !d->selecting) return;
    d->selecting = false;
    d->autoScroll.stop();
    d->cursor = d->posAt(event->position().toPoint(), verticalScrollBar()->value(),
                         kMargin - horizontalScrollBar()->value());
    viewport()->update();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
    if (clipboard->supportsSelection() && !text.isEmpty()) clipboard->setText(text, QClipboard::Selection);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    d->selectWordAt(event->position().toPoint(), verticalScrollBar()->value(),
                    kMargin - horizontalScrollBar()->value());
    viewport()->update();
}

void TMemo::timerEvent(QTimerEvent* event) {
    if (event->timerId() != d->autoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    const QRect area = viewport()->rect();
    const QPoint at = d->dragPos;
    if (at.y() < area.top()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (at.y() > area.bottom()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    if (at.x() < area.left()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (at.x() > area.right()) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    dragTo(at);
}

// Extends the selection to a point of the viewport; past an edge the view keeps scrolling.
void TMemo::dragTo(const QPoint& viewportPos) {
    d->cursor = d->posAt(viewportPos, verticalScrollBar()->value(), kMargin - horizontalScrollBar()->value());
    if (viewport()->rect().contains(viewportPos)) {
        d->autoScroll.stop();
    } else if (!d->autoScroll.isActive()) {
        d->autoScroll.start(kAutoScrollMs, this);
    }
    viewport()->update();
}
