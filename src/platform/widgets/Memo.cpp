// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Memo.h"

#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"
#include "platform/widgets/AnsiPalette.h"
#include "platform/widgets/LineSearch.h"
#include "platform/widgets/LineStore.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace {

const int kMargin = 2;                  // pixels left of the text, as an edit control keeps
const int kAutoScrollMs = 50;           // scroll step while a selection is dragged past an edge
const qint64 kCountSliceNs = 8'000'000; // counting matches between events, per turn
const qsizetype kWriteChunk = 1 << 20;
const QColor kMatchColor(255, 214, 0);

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

QString decode(std::string_view bytes, bool utf8) {
    return utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : fromBytes(bytes);
}

AnsiBytes kindOf(const LineStore::Line& line) {
    return line.utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
}

// A shown line with its colour runs, in columns of the text.
struct StyledRun {
    int begin = 0;
    int length = 0;
    AnsiStyle style;
};
struct Shown {
    QString text;
    std::vector<StyledRun> runs;
};

} // namespace

struct TMemo::Impl {
    LineStore store;
    bool hasLongest = false;
    std::uint64_t longestId = 0; // the line with the most columns
    std::size_t longestColumns = 0;
    std::optional<std::uint64_t> measuredId; // the line longestWidth was measured for
    qreal longestWidth = 0;
    qreal widest = 0; // widest line painted so far; a proportional font can make it wider
    Pos anchor, cursor;
    bool layoutPending = false;
    bool appended = false;      // lines came since the last layout
    int droppedSinceLayout = 0; // lines the view moved up by since the last layout
    bool selecting = false;
    QPoint dragPos;
    QBasicTimer autoScroll;
    QColor color, fontColor;
    QFont renderFont, boldFont;
    Metrics metrics;

    LineSearch search;
    std::optional<std::pair<std::uint64_t, int>> match; // id and column of the selected match
    QBasicTimer counting;
    std::uint64_t countedTo = 0; // id of the first line not counted yet
    qint64 total = 0;
    qint64 current = 0;

    void setFont(const QFont& font) {
        renderFont = font;
        // A family this system lacks falls back to a fixed-pitch one, as an output pane wants.
        if (renderFont.styleHint() == QFont::AnyStyle) renderFont.setStyleHint(QFont::TypeWriter);
        boldFont = renderFont;
        boldFont.setBold(true);
        metrics.reset(renderFont);
        measuredId.reset();
        widest = 0;
    }

    // Line 0 tells how many lines were dropped, once some were.
    int notice() const { return store.firstId() > 0 ? 1 : 0; }
    int count() const { return int(store.size()) + notice(); }
    bool isNotice(int index) const { return index == 0 && notice(); }
    LineStore::Line stored(int index) const { return store.at(size_t(index - notice())); }
    int indexOf(std::uint64_t id) const { return int(id - store.firstId()) + notice(); }
    QString noticeText() const { return QString("[%1 earlier lines dropped]").arg(store.firstId()); }

    QString raw(int index) const {
        if (isNotice(index)) return noticeText();
        const LineStore::Line line = stored(index);
        return decode(line.bytes, line.utf8);
    }

    QString shown(int index) const {
        if (isNotice(index)) return noticeText();
        const LineStore::Line line = stored(index);
        if (!line.controls) return decode(line.bytes, line.utf8);
        return decode(AnsiShownText(line.bytes, nullptr, kindOf(line)), line.utf8);
    }

    Shown styled(int index) const {
        if (isNotice(index) || !stored(index).controls) {
            Shown s{shown(index), {}};
            s.runs.push_back({0, int(s.text.size()), AnsiStyle{}});
            return s;
        }
        const LineStore::Line line = stored(index);
        std::vector<AnsiRun> runs;
        const std::string text = AnsiShownText(line.bytes, &runs, kindOf(line));
        Shown s;
        for (const AnsiRun& run : runs) {
            const QString piece = decode(std::string_view(text).substr(run.begin, run.length), line.utf8);
            s.runs.push_back({int(s.text.size()), int(piece.size()), run.style});
            s.text += piece;
        }
        return s;
    }

    int columns(int index) const {
        return isNotice(index) ? int(noticeText().size()) : int(stored(index).columns);
    }

    void add(std::string_view bytes, bool utf8) {
        const std::size_t columns = store.append(bytes, utf8);
        if (!hasLongest || columns > longestColumns) {
            hasLongest = true;
            longestColumns = columns;
            longestId = store.firstId() + store.size() - 1;
        }
        appended = true;
        if (store.size() + size_t(notice()) > size_t(kMaxLines)) dropOldest();
    }

    void addLines(std::string_view bytes, bool utf8) {
        for (;;) {
            const std::size_t lf = bytes.find('\n');
            std::string_view piece = bytes.substr(0, lf);
            if (lf != std::string_view::npos && piece.ends_with('\r')) piece.remove_suffix(1);
            add(piece, utf8);
            if (lf == std::string_view::npos) return;
            bytes.remove_prefix(lf + 1);
        }
    }

    void addText(const QString& text) {
        if (isWin1252(text)) {
            addLines(toBytes(text), false);
        } else {
            addLines(text.toStdString(), true);
        }
    }

    // Keeps kMaxLines - 1 lines below the notice line.
    void dropOldest() {
        const int before = notice();
        const std::size_t drop = store.size() + 1 - size_t(kMaxLines);
        store.dropOldest(drop);
        const int shift = int(drop) - (notice() - before);
        droppedSinceLayout += shift;
        for (Pos* p : {&anchor, &cursor})
            *p = p->line - shift < notice() ? Pos{} : Pos{p->line - shift, p->column};
        if (match && match->first < store.firstId()) match.reset();
        if (countedTo < store.firstId()) restartCount();
    }

    void forgetLayout() {
        hasLongest = false;
        longestColumns = 0;
        measuredId.reset();
        widest = 0;
        anchor = cursor = Pos{};
        match.reset();
    }

    qreal contentWidth() {
        if (!hasLongest) return widest;
        if (metrics.advance > 0) return std::max(widest, qreal(longestColumns) * metrics.advance);
        if (measuredId != longestId) {
            // A dropped longest line keeps the width it had.
            if (longestId >= store.firstId()) longestWidth = metrics.width(shown(indexOf(longestId)));
            measuredId = longestId;
        }
        return std::max(widest, longestWidth);
    }

    Pos clamp(int line, int column) const {
        if (count() == 0) return {};
        line = std::clamp(line, 0, count() - 1);
        return {line, std::clamp(column, 0, columns(line))};
    }

    Pos end() const { return count() == 0 ? Pos{} : clamp(count() - 1, INT_MAX); }

    std::pair<Pos, Pos> ordered() const {
        return anchor <= cursor ? std::pair{anchor, cursor} : std::pair{cursor, anchor};
    }

    // left: viewport x of the text's column 0.
    Pos posAt(const QPoint& at, int firstLine, qreal left) const {
        if (count() == 0) return {};
        const int line = firstLine + int(std::floor(qreal(at.y()) / metrics.lineHeight));
        if (line < 0) return {};
        if (line >= count()) return end();
        return {line, metrics.boundaryAt(shown(line), at.x() - left)};
    }

    void selectWordAt(const QPoint& at, int firstLine, qreal left) {
        const Pos hit = posAt(at, firstLine, left);
        if (count() == 0) return;
        const QString line = shown(hit.line);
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

    std::vector<int> matchesIn(int index) const {
        if (isNotice(index)) return {};
        return search.matchesIn(stored(index));
    }

    // Forward: the first match at or after from; backwards: the last one before it.
    // Both wrap around the end.
    std::optional<Pos> scan(Pos from, bool backwards) const {
        const int n = count();
        if (!search.active() || n == 0) return std::nullopt;
        from = clamp(from.line, from.column);
        for (int step = 0; step <= n; ++step) {
            const int index = backwards ? ((from.line - step) % n + n) % n : (from.line + step) % n;
            const std::vector<int> found = matchesIn(index);
            if (found.empty()) continue;
            if (step > 0 && step < n) return Pos{index, backwards ? found.back() : found.front()};
            if (step == n) return Pos{index, backwards ? found.back() : found.front()};
            if (backwards) {
                auto it = std::lower_bound(found.begin(), found.end(), from.column);
                if (it != found.begin()) return Pos{index, *std::prev(it)};
            } else {
                auto it = std::lower_bound(found.begin(), found.end(), from.column);
                if (it != found.end()) return Pos{index, *it};
            }
        }
        return std::nullopt;
    }

    void restartCount() {
        countedTo = store.firstId();
        total = 0;
        current = 0;
    }

    bool countDone() const { return countedTo >= store.firstId() + store.size(); }

    // Counts up to the end or until the slice is used; true when done.
    bool countSlice() {
        QElapsedTimer slice;
        slice.start();
        const std::uint64_t endId = store.firstId() + store.size();
        for (int n = 1; countedTo < endId; ++n, ++countedTo) {
            const LineStore::Line line = store.at(size_t(countedTo - store.firstId()));
            if (match && match->first == countedTo) {
                const std::vector<int> found = search.matchesIn(line);
                current =
                    total + 1 + (std::lower_bound(found.begin(), found.end(), match->second) - found.begin());
                total += qint64(found.size());
            } else {
                total += qint64(search.countIn(line));
            }
            if (n % 1024 == 0 && slice.nsecsElapsed() > kCountSliceNs) {
                ++countedTo;
                return countDone();
            }
        }
        return true;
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
    d->store.clear();
    d->forgetLayout();
    d->appended = false;
    d->droppedSinceLayout = 0;
    d->restartCount();
    horizontalScrollBar()->setValue(0);
    scheduleLayout();
}

void TMemo::Append(const QString& line) {
    d->addText(line);
    scheduleLayout();
}

void TMemo::appendBytes(std::string_view bytes) {
    d->addLines(bytes, false);
    scheduleLayout();
}

int TMemo::LineCount() const {
    return d->count();
}

QString TMemo::Line(int index) const {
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
    d->forgetLayout();
    for (const QString& line : lines) {
        if (isWin1252(line)) {
            d->add(toBytes(line), false);
        } else {
            d->add(line.toStdString(), true);
        }
    }
    d->appended = false;
    d->restartCount();
    verticalScrollBar()->setValue(0);
    scheduleLayout();
}

bool TMemo::writeShownText(QIODevice& device) const {
    QByteArray chunk;
    chunk.reserve(kWriteChunk + 4096);
    for (int i = 0; i < d->count(); ++i) {
        chunk += d->shown(i).toUtf8();
        chunk += '\n';
        if (chunk.size() >= kWriteChunk || i + 1 == d->count()) {
            if (device.write(chunk) != chunk.size()) return false;
            chunk.clear();
        }
    }
    return true;
}

QString TMemo::SelectedText() const {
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

void TMemo::setSearch(const QString& text, bool matchCase) {
    d->search.setNeedle(text, matchCase);
    d->match.reset();
    d->restartCount();
    if (d->search.active()) {
        d->counting.start(0, this);
    } else {
        d->counting.stop();
    }
    viewport()->update();
}

bool TMemo::findFrom(int line, int column, bool backwards) {
    const std::optional<Pos> found = d->scan({line, column}, backwards);
    d->match.reset();
    if (found) {
        const int length = d->search.needleLength();
        d->anchor = *found;
        d->cursor = {found->line, found->column + length};
        d->match = {{d->store.firstId() + std::uint64_t(found->line - d->notice()), found->column}};
        scrollIntoView(found->line, found->column, found->column + length);
    }
    d->restartCount();
    if (d->search.active()) d->counting.start(0, this);
    viewport()->update();
    return found.has_value();
}

bool TMemo::findNext(bool backwards) {
    if (!d->match) {
        const auto [from, to] = d->ordered();
        return from == to ? findFrom(topLine(), 0, backwards)
                          : findFrom(from.line, from.column + !backwards, backwards);
    }
    const bool counted = d->countDone() && d->current > 0;
    const qint64 current = d->current, total = d->total;
    const Pos at{d->indexOf(d->match->first), d->match->second};
    if (!findFrom(at.line, at.column + (backwards ? 0 : 1), backwards)) return false;
    if (counted) {
        // Stepping through a finished count: the neighbour's number, wrapping.
        d->counting.stop();
        d->countedTo = d->store.firstId() + d->store.size();
        d->total = total;
        d->current = backwards ? (current == 1 ? total : current - 1) : (current == total ? 1 : current + 1);
        emit searchCounted(d->current, d->total);
    }
    return true;
}

int TMemo::topLine() const {
    return verticalScrollBar()->value();
}

void TMemo::countSome() {
    if (!d->search.active()) {
        d->counting.stop();
        return;
    }
    if (!d->countSlice()) return;
    d->counting.stop();
    emit searchCounted(d->current, d->total);
}

void TMemo::scrollIntoView(int line, int fromColumn, int toColumn) {
    updateScrollRanges();
    QScrollBar* v = verticalScrollBar();
    if (line < v->value() || line >= v->value() + v->pageStep()) v->setValue(line - v->pageStep() / 2);
    const QString text = d->shown(line);
    const qreal x0 = d->metrics.x(text, fromColumn) + kMargin, x1 = d->metrics.x(text, toColumn) + kMargin;
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width();
    if (x0 < h->value() || x1 > h->value() + width) h->setValue(int(x0) - width / 3);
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

// A view at the end follows new lines; one scrolled back stays on its lines, even while
// the oldest are dropped.
void TMemo::layoutNow() {
    d->layoutPending = false;
    QScrollBar* v = verticalScrollBar();
    const bool follow = d->appended && v->value() >= v->maximum();
    const int keep = std::max(0, v->value() - d->droppedSinceLayout);
    d->appended = false;
    d->droppedSinceLayout = 0;
    updateScrollRanges();
    v->setValue(follow ? v->maximum() : keep);
    if (d->search.active() && !d->countDone() && !d->counting.isActive()) d->counting.start(0, this);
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
    const Metrics& m = d->metrics;
    const int lineHeight = m.lineHeight;
    const int first = verticalScrollBar()->value();
    const qreal left = kMargin - horizontalScrollBar()->value();
    const int width = viewport()->width();
    const auto [from, to] = d->ordered();
    const QColor highlight = palette().color(QPalette::Highlight);
    const QColor highlightedText = palette().color(QPalette::HighlightedText);
    const qreal widestBefore = d->widest;
    const int needle = d->search.needleLength();

    for (int row = event->rect().top() / lineHeight; row <= event->rect().bottom() / lineHeight; ++row) {
        const int index = first + row;
        if (index >= LineCount()) break;
        const Shown line = d->styled(index);
        const QString& text = line.text;
        int c0 = 0, c1 = int(text.size());
        if (m.advance > 0) {
            c0 = std::clamp(int(-left / m.advance) - 1, 0, c1);
            c1 = std::clamp(int((width - left) / m.advance) + 2, c0, c1);
        } else {
            d->widest = std::max(d->widest, m.width(text));
        }
        const qreal top = row * lineHeight, baseline = top + m.ascent;
        auto band = [&](int start, int stop) {
            return QRectF(left + m.x(text, start), top, m.x(text, stop) - m.x(text, start), lineHeight);
        };
        for (const StyledRun& run : line.runs) {
            const int start = std::max(run.begin, c0), stop = std::min(run.begin + run.length, c1);
            if (start >= stop) continue;
            const AnsiPens pens = AnsiStylePens(run.style, d->fontColor, d->color);
            if (pens.background.isValid()) painter.fillRect(band(start, stop), pens.background);
        }
        for (int column : d->matchesIn(index))
            if (column < c1 && column + needle > c0)
                painter.fillRect(band(column, column + needle), kMatchColor);
        for (const StyledRun& run : line.runs) {
            const int start = std::max(run.begin, c0), stop = std::min(run.begin + run.length, c1);
            if (start >= stop) continue;
            const AnsiPens pens = AnsiStylePens(run.style, d->fontColor, d->color);
            const bool bold = run.style.bold && run.style.foreground.kind != AnsiColor::Indexed;
            painter.setFont(bold ? d->boldFont : d->renderFont);
            painter.setPen(pens.foreground);
            painter.drawText(QPointF(left + m.x(text, start), baseline), text.mid(start, stop - start));
        }

        if (from == to || index < from.line || index > to.line) continue;
        const int start = index == from.line ? from.column : 0;
        const int stop = index == to.line ? to.column : int(text.size());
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
    if (event->timerId() == d->counting.timerId()) {
        countSome();
        return;
    }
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
