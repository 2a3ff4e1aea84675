// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Memo.h"

#include "platform/widgets/AnsiPalette.h"
#include "platform/widgets/MemoAccessible.h"
#include "platform/widgets/MemoImpl.h"
#include "platform/widgets/PaneScrollBar.h"
#include "platform/widgets/ReadableColor.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

using namespace memo;

namespace {

const int kAutoScrollMs = 50;        // scroll step while a selection is dragged past an edge
const qint64 kLayoutIntervalMs = 16; // shortest time between two layouts
// Lines that stop coming for this long have ended their stream: the layout held back
// for the interval is done at once.
const int kQuietMs = 2;
// Reaching this size makes writeShownText hand its buffer to the device: 1 << 20 is 1,048,576
// bytes. It is a threshold and no cap, since the line that crosses it goes out whole with the
// rest.
const qsizetype kWriteChunk = 1 << 20;
const QColor kMatchColor(255, 214, 0);

} // namespace

TMemo::TMemo(QWidget* parent) : QAbstractScrollArea(parent), d(std::make_unique<Impl>()) {
    // The bars are replaced before anything else touches them, so that the policies and the
    // disconnect below act on these two and not on the ones the scroll area made for itself.
    setHorizontalScrollBar(new TPaneScrollBar(Qt::Horizontal, this));
    setVerticalScrollBar(new TPaneScrollBar(Qt::Vertical, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both bars are always shown: a range change never shows or hides one, while the
    // relayout of the bars the scroll area runs on every change repaints both.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        disconnect(bar, &QAbstractSlider::rangeChanged, this, nullptr);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAutoFillBackground(false);
    // Qt then leaves the viewport unerased before a paint, so paintEvent has to fill the whole
    // exposed rectangle itself before it draws a line.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    d->color = palette().color(QPalette::Base);
    d->fontColor = palette().color(QPalette::Text);
    d->setFont(font());
    updateScrollRanges();
    AttachMemoAccessibility(this);
}

// Defined here because Impl is only declared in Memo.h, and the unique_ptr needs the complete type
// to delete it.
TMemo::~TMemo() = default;

// Lines and their times go together, since a time is found by a line's id. The drop count is reset
// because layoutNow would otherwise move the view by lines that no longer matter, and replaced
// makes it report the change as a new text. The plain scheduleLayout() skips the streaming
// interval.
void TMemo::clear() {
    d->store.clear();
    d->times.clear();
    d->forgetLayout();
    d->appended = false;
    d->droppedSinceLayout = 0;
    d->replaced = true;
    d->restartCount();
    horizontalScrollBar()->setValue(0);
    scheduleLayout();
}

// As in the other two append methods, the stamp comes before the lines: a time in LineTimes holds
// from an id on, so it has to be in place for the first line added.
void TMemo::append(const QString& line) {
    d->stamp();
    d->addText(line);
    scheduleLayout(true);
}

void TMemo::appendBytes(std::string_view bytes) {
    d->stamp();
    d->addLines(bytes, false);
    scheduleLayout(true);
}

void TMemo::appendLines(std::span<const std::string_view> lines) {
    d->stamp();
    d->addRun(lines);
    scheduleLayout(true);
}

// Only brings forward a layout that is already pending. The timers may stay running: layoutNow
// stops them, and whichever of the two comes second finds nothing pending.
void TMemo::linesComplete() {
    if (d->layoutPending) queueLayout();
}

// A line that grows keeps the time of its first piece, so only the piece that begins a line is
// stamped. The false says that the bytes are not UTF-8, as the flag from encode does in setLines.
void TMemo::extendLastLine(std::string_view bytes) {
    if (d->store.empty()) {
        d->stamp();
        d->add(bytes, false);
    } else {
        d->extend(bytes);
    }
    scheduleLayout(true);
}

int TMemo::lineCount() const {
    return d->count();
}

QString TMemo::line(int index) const {
    return index >= 0 && index < d->count() ? d->raw(index) : QString();
}

QString TMemo::shownLine(int index) const {
    return index >= 0 && index < d->count() ? d->shown(index) : QString();
}

QStringList TMemo::Lines() const {
    QStringList lines;
    lines.reserve(d->count());
    for (int i = 0; i < d->count(); ++i)
        lines << d->raw(i);
    return lines;
}

void TMemo::setLines(const QStringList& lines) {
    d->store.clear();
    d->times.clear();
    // The stamp has to follow times.clear(), which would wipe it. It is taken once, so all the
    // lines set here share one time.
    d->stamp();
    d->forgetLayout();
    for (const QString& line : lines) {
        const auto [bytes, utf8] = Impl::encode(line);
        d->add(bytes, utf8);
    }
    // Cleared after the loop that adds the lines. In a pane that was empty the bar's value and
    // maximum are both 0, which layoutNow takes for a view at the end; with appended set it would
    // jump to the last line instead of showing the first.
    d->appended = false;
    d->replaced = true;
    d->restartCount();
    verticalScrollBar()->setValue(0);
    scheduleLayout();
}

bool TMemo::writeShownText(QIODevice& device) const {
    QByteArray chunk;
    chunk.reserve(kWriteChunk + 4096);
    for (int i = 0; i < d->count(); ++i) {
        if (d->showTimes) {
            const QString time = d->timeText(i);
            // Twelve blanks are the width of HH:MM:SS.mmm (8 + 1 + 3), so a line without a time
            // keeps its text in the same column as the others.
            chunk += time.isEmpty() ? QByteArray(12, ' ') : time.toLatin1();
            chunk += ' ';
        }
        chunk += d->shown(i).toUtf8();
        chunk += '\n';
        // The last line flushes whatever is left, so nothing has to be written after the loop.
        // With no lines the loop does not run and the result is true with nothing written.
        if (chunk.size() >= kWriteChunk || i + 1 == d->count()) {
            // A short write counts as a failure too. Chunks written before it stay in the device,
            // so a caller that gets false may have part of the text there.
            if (device.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return true;
}

QString TMemo::selectedText() const {
    const auto [from, to] = d->ordered();
    if (from == to) return QString();
    if (from.line == to.line) return d->shown(from.line).mid(from.column, to.column - from.column);
    QString text = d->shown(from.line).mid(from.column);
    for (int i = from.line + 1; i < to.line; ++i) {
        text += u'\n';
        text += d->shown(i);
    }
    text += u'\n';
    text += d->shown(to.line).left(to.column);
    return text;
}

// The first place becomes the anchor and the second the caret, in the order given. A call whose
// end lies before its start is therefore a backward selection with the caret at its upper end;
// ordered() sorts the two for the readers.
void TMemo::select(int fromLine, int fromColumn, int toLine, int toColumn) {
    d->anchor = d->clamp(fromLine, fromColumn);
    d->cursor = d->clamp(toLine, toColumn);
    viewport()->update();
    tellSelection();
}

void TMemo::selectAll() {
    d->anchor = Pos{};
    d->cursor = d->end();
    viewport()->update();
    tellSelection();
}

std::optional<std::pair<int, int>> TMemo::selectionStart() const {
    const auto [from, to] = d->ordered();
    if (from == to) return std::nullopt;
    return std::pair{from.line, from.column};
}

std::optional<std::pair<int, int>> TMemo::selectionEnd() const {
    const auto [from, to] = d->ordered();
    if (from == to) return std::nullopt;
    return std::pair{to.line, to.column};
}

std::pair<int, int> TMemo::caret() const {
    return {d->cursor.line, d->cursor.column};
}

void TMemo::copyToClipboard() const {
    const QString text = selectedText();
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void TMemo::setShowTimes(bool on) {
    if (d->showTimes == on) return;
    d->showTimes = on;
    // The gutter counts toward the content width, so showing or hiding it changes how far the pane
    // scrolls sideways.
    updateScrollRanges();
    viewport()->update();
}

bool TMemo::showTimes() const {
    return d->showTimes;
}

QString TMemo::timeText(int index) const {
    return index >= 0 && index < d->count() ? d->timeText(index) : QString();
}

QColor TMemo::Color() const {
    return d->color;
}

void TMemo::setColor(const QColor& color) {
    d->color = color;
    viewport()->update();
}

QColor TMemo::fontColor() const {
    return d->fontColor;
}

void TMemo::setFontColor(const QColor& color) {
    d->fontColor = color;
    viewport()->update();
}

// Appends only record the lines; the scroll bars and the picture follow on a later turn,
// at most once per interval while lines stream in: painting the pane and its scroll bars
// costs more than the lines of a fast reply that arrive in the meantime. Other changes
// are laid out on the next turn.
void TMemo::scheduleLayout(bool appended) {
    // Kept until the quiet timer looks at it, so it has to be set before the early return below;
    // without it a running stream would look quiet.
    d->appendedSinceQuiet = d->appendedSinceQuiet || appended;
    // Lines of a fast reply find a layout already coming; they need not read the clock.
    if (appended && d->layoutPending) return;
    // Before the first layout there is no time to measure from; that counts as a full interval, so
    // the first lines are laid out on the next turn.
    const qint64 since = d->sinceLayout.isValid() ? d->sinceLayout.elapsed() : kLayoutIntervalMs;
    // With the last layout 5 ms ago, the layout timer is set for the remaining 11 ms and the quiet
    // timer for 2 ms. If no more lines come, the quiet timer does the layout after about 2 ms; if
    // they keep coming, the layout timer does it at the end of the interval. The flag is reset
    // because this append is where the quiet time begins.
    if (appended && since < kLayoutIntervalMs) {
        d->layoutTimer.start(int(kLayoutIntervalMs - since), this);
        if (!d->quietTimer.isActive()) d->quietTimer.start(kQuietMs, this);
        d->appendedSinceQuiet = false;
        d->layoutPending = true;
        return;
    }
    d->layoutPending = true;
    queueLayout();
}

// The flag keeps several requests in one turn down to one queued call. With the pane as the call's
// context, Qt drops the call if the pane is destroyed first.
void TMemo::queueLayout() {
    if (d->layoutQueued) return;
    d->layoutQueued = true;
    QMetaObject::invokeMethod(
        this, [this] { layoutNow(); }, Qt::QueuedConnection);
}

// A view at the end follows new lines; one scrolled back stays on its lines, even while
// the oldest are dropped.
void TMemo::layoutNow() {
    // Cleared before the check, so that a later change can queue again even when this call does
    // nothing. That happens when a timer did the layout while this call was still waiting.
    d->layoutQueued = false;
    if (!d->layoutPending) return;
    d->layoutPending = false;
    d->layoutTimer.stop();
    d->quietTimer.stop();
    d->sinceLayout.start();
    QScrollBar* v = verticalScrollBar();
    // Has to be read before the ranges change. With a range of 0 to 80 and the value at 80, five
    // new lines make the maximum 85, and 80 would no longer look like the end.
    const bool follow = d->appended && v->value() >= v->maximum();
    // Dropped lines move the rest up by as many rows: a view at row 500 goes to 480 after 20 drops
    // and still shows the same lines. If its own lines were dropped it stops at 0.
    const int keep = std::max(0, v->value() - d->droppedSinceLayout);
    // Copied and then reset before linesChanged goes out, so that a change made by a slot counts
    // toward the next layout and is not wiped by this one.
    const bool replaced = d->replaced, dropped = d->droppedSinceLayout > 0;
    const bool changed = d->appended || replaced || dropped;
    d->appended = false;
    d->replaced = false;
    d->droppedSinceLayout = 0;
    {
        // A grown range with the handle where it was drawn repaints no scroll bar.
        const TPaneScrollBar::Changes vertical(v), horizontal(horizontalScrollBar());
        updateScrollRanges();
        v->setValue(follow ? v->maximum() : keep);
    }
    if (d->search.active() && !d->countDone() && !d->counting.isActive()) d->counting.start(0, this);
    viewport()->update();
    if (changed) emit linesChanged(replaced, dropped);
}

void TMemo::updateScrollRanges() {
    // Only whole rows count: 105 pixels at 20 a line are 5 rows, and 100 lines then scroll to row
    // 95 at most. At least one row is assumed, so that the page step is not 0 in a very low
    // viewport.
    const int rows = std::max(1, viewport()->height() / d->metrics.lineHeight);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, lineCount() - rows));
    v->setPageStep(rows);
    v->setSingleStep(1);
    QScrollBar* h = horizontalScrollBar();
    // A line of hundreds of MiB is wider than a scroll bar counts: it scrolls as far as one does.
    const int content =
        int(std::min(std::ceil(d->contentWidth()), qreal(INT_MAX / 2))) + 2 * kMargin + int(d->gutter());
    h->setRange(0, std::max(0, content - viewport()->width()));
    h->setPageStep(std::max(1, viewport()->width()));
    h->setSingleStep(std::max(1, int(d->metrics.step())));
}

void TMemo::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), d->color);
    const Metrics& m = d->metrics;
    const int lineHeight = m.lineHeight;
    const int first = verticalScrollBar()->value();
    const qreal viewLeft = d->textLeft(horizontalScrollBar()->value());
    const int width = viewport()->width();
    const auto [from, to] = d->ordered();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    // In a font without a fixed pitch, a line's width is learned only when it is painted. If
    // painting finds a wider one, the last line of this method schedules a layout that lets the
    // horizontal bar reach its end.
    const qreal widestBefore = d->widest;
    const int needle = d->search.needleLength();
    // The times in the text's colour, half way to the background.
    QColor gutterPen = d->fontColor;
    gutterPen.setAlphaF(0.55f);

    for (int row = event->rect().top() / lineHeight; row <= event->rect().bottom() / lineHeight; ++row) {
        const int index = first + row;
        if (index >= lineCount()) break;
        // A plain line much wider than the view is decoded only where it shows, in a font
        // of fixed pitch: a line can hold hundreds of MiB. Its columns then count from shift.
        int shift = 0;
        Shown line;
        if (m.advance > 0 && d->isWidePlain(index)) {
            const int columns = d->columns(index);
            // With an advance of 8, viewLeft at -8000 and a view 800 wide, shift is 999 and the
            // slice ends at column 1102: 103 columns are decoded, with a spare one or two at the
            // edges for characters cut by them. Below, left becomes -8.
            shift = std::clamp(int(-viewLeft / m.advance) - 1, 0, columns);
            line = d->plainSlice(index, shift,
                                 std::clamp(int((width - viewLeft) / m.advance) + 2, shift, columns));
        } else {
            line = d->styled(index);
        }
        const qreal left = viewLeft + shift * m.advance;
        const QString& text = line.text;
        int c0 = 0, c1 = int(text.size());
        if (m.advance > 0) {
            c0 = std::clamp(int(-left / m.advance) - 1, 0, c1);
            c1 = std::clamp(int((width - left) / m.advance) + 2, c0, c1);
        } else {
            d->widest = std::max(d->widest, m.width(text));
        }
        const qreal top = row * lineHeight, baseline = top + m.ascent;
        if (d->showTimes) {
            painter.setFont(d->renderFont);
            painter.setPen(gutterPen);
            painter.drawText(QPointF(viewLeft - d->gutterWidth, baseline), d->timeText(index));
        }
        auto band = [&](int start, int stop) {
            return QRectF(left + m.x(text, start), top, m.x(text, stop) - m.x(text, start), lineHeight);
        };
        // The part of each run within columns c0..c1, with the run's pens.
        auto eachRun = [&](auto draw) {
            for (const StyledRun& run : line.runs) {
                const int start = std::max(run.begin, c0), stop = std::min(run.begin + run.length, c1);
                if (start < stop) draw(run, start, stop, AnsiStylePens(run.style, d->fontColor, d->color));
            }
        };
        // The backgrounds get a pass of their own before matches and text. Filled run by run
        // together with the text, a background could cover the overhang of the glyph before it.
        eachRun([&](const StyledRun&, int start, int stop, const AnsiPens& pens) {
            if (pens.background.isValid()) painter.fillRect(band(start, stop), pens.background);
        });
        const std::vector<int> matches = d->matchesIn(index);
        for (int column : matches) {
            // Match columns count from the start of the line, while everything drawn here counts
            // from shift.
            column -= shift;
            if (column < c1 && column + needle > c0)
                painter.fillRect(band(column, column + needle), kMatchColor);
        }
        eachRun([&](const StyledRun& run, int start, int stop, const AnsiPens& pens) {
            const bool bold = run.style.bold && run.style.foreground.kind != AnsiColor::Indexed;
            painter.setFont(bold ? d->boldFont : d->renderFont);
            painter.setPen(pens.foreground);
            const QPointF at(left + m.x(text, start), baseline);
            const QString piece = text.mid(start, stop - start);
            painter.drawText(at, piece);
            // Over a match's colour, a text colour that stands out from it.
            for (int column : matches) {
                column -= shift;
                if (column >= stop || column + needle <= start) continue;
                painter.save();
                // The whole piece is drawn again behind a clip, so its glyphs fall exactly where
                // the first drawing put them; a shorter string could be shaped or spaced
                // differently.
                painter.setClipRect(band(std::max(column, start), std::min(column + needle, stop)));
                painter.setPen(ReadableOn(pens.foreground, kMatchColor));
                painter.drawText(at, piece);
                painter.restore();
            }
        });

        if (from == to || index < from.line || index > to.line) continue;
        // The selection is painted last and covers run colours and matches. Its columns are moved
        // into the slice: column 1010 with a shift of 999 becomes 11, and ends outside the slice
        // are clamped to its edges.
        const int start = index == from.line ? std::clamp(from.column - shift, 0, int(text.size())) : 0;
        const int stop =
            index == to.line ? std::clamp(to.column - shift, 0, int(text.size())) : int(text.size());
        QRectF selected = band(start, stop);
        if (index < to.line) selected.setRight(selected.right() + m.step()); // the line break is selected too
        painter.fillRect(selected, highlight);
        painter.save();
        painter.setClipRect(selected);
        painter.setFont(d->renderFont);
        painter.setPen(highlightedText);
        painter.drawText(QPointF(left + m.x(text, c0), baseline), text.mid(c0, c1 - c0));
        painter.restore();
    }
    paintCaret(painter);
    if (d->widest > widestBefore) scheduleLayout();
}

void TMemo::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    QScrollBar* v = verticalScrollBar();
    // Read before the ranges are updated. With 100 lines, shrinking from 20 rows to 10 raises the
    // maximum from 80 to 90; a view left at 80 would no longer show the last lines.
    const bool atEnd = v->value() == v->maximum();
    updateScrollRanges();
    if (atEnd) v->setValue(v->maximum());
}

// The amounts are not needed: paintEvent works out the picture from the bars' values, so a scroll
// repaints the viewport and moves no pixels.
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

void TMemo::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const QPoint at = event->position().toPoint();
    d->cursor = d->posAt(at, verticalScrollBar()->value(), d->textLeft(horizontalScrollBar()->value()));
    // With Shift held the anchor stays, so the click extends the selection from where it began;
    // otherwise anchor and caret meet and the selection is empty.
    if (!(event->modifiers() & Qt::ShiftModifier)) d->anchor = d->cursor;
    d->selecting = true;
    d->dragPos = at;
    viewport()->update();
    tellSelection();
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
                         d->textLeft(horizontalScrollBar()->value()));
    viewport()->update();
    tellSelection();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = selectedText();
    // Only platforms with a separate mouse selection, such as X11, take this. An empty selection
    // leaves what is there, so a mere click does not wipe it.
    if (clipboard->supportsSelection() && !text.isEmpty()) clipboard->setText(text, QClipboard::Selection);
}

void TMemo::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    d->selectWordAt(event->position().toPoint(), verticalScrollBar()->value(),
                    d->textLeft(horizontalScrollBar()->value()));
    viewport()->update();
    tellSelection();
}

// All the timers arrive here and are told apart by id. They repeat until stopped, which is why the
// quiet timer's branch can return without starting it again.
void TMemo::timerEvent(QTimerEvent* event) {
    if (event->timerId() == d->layoutTimer.timerId()) {
        layoutNow();
        return;
    }
    if (event->timerId() == d->quietTimer.timerId()) {
        // Still streaming: looked at again after the next quiet time.
        if (d->appendedSinceQuiet) {
            d->appendedSinceQuiet = false;
            return;
        }
        layoutNow();
        return;
    }
    if (event->timerId() == d->counting.timerId()) {
        countSome();
        return;
    }
    if (event->timerId() != d->autoScroll.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    // A pointer resting outside sends no mouse moves, so this timer drives the scrolling: a row
    // every 50 ms, about 20 a second. The caret is placed after the scroll, from the bars' new
    // values, and dragTo stops the timer once the pointer is back inside.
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
    d->cursor =
        d->posAt(viewportPos, verticalScrollBar()->value(), d->textLeft(horizontalScrollBar()->value()));
    // The timer is started only when idle: starting it again on each mouse move would put off its
    // next step for as long as the pointer moves.
    if (viewport()->rect().contains(viewportPos)) {
        d->autoScroll.stop();
    } else if (!d->autoScroll.isActive()) {
        d->autoScroll.start(kAutoScrollMs, this);
    }
    viewport()->update();
    tellSelection();
}
