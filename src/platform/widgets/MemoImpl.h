// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the output pane's source files share: its state (TMemo::Impl), places in the shown
// text, and the metrics of its font.
#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"
#include "platform/widgets/LineSearch.h"
#include "platform/widgets/LineStore.h"
#include "platform/widgets/LineTimes.h"
#include "platform/widgets/Memo.h"

#include <QBasicTimer>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPoint>
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace memo {

inline constexpr int kMargin = 2; // pixels left of the text, as an edit control keeps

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

} // namespace memo

struct TMemo::Impl {
    using Pos = memo::Pos;
    using Shown = memo::Shown;

    static QString decode(std::string_view bytes, bool utf8) {
        return utf8 ? QString::fromUtf8(bytes.data(), qsizetype(bytes.size())) : fromBytes(bytes);
    }
    // Windows-1252 bytes when the text fits them, else UTF-8 (true).
    static std::pair<std::string, bool> encode(const QString& text) {
        if (isWin1252(text)) return {toBytes(text), false};
        return {text.toStdString(), true};
    }
    static AnsiBytes kindOf(const LineStore::Line& line) {
        return line.utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
    }
    static bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

    LineStore store;
    LineTimes times;
    bool showTimes = false;
    qreal gutterWidth = 0; // of the times, when shown
    bool hasLongest = false;
    std::uint64_t longestId = 0; // the line with the most columns
    std::size_t longestColumns = 0;
    std::optional<std::uint64_t> measuredId; // the line longestWidth was measured for
    qreal longestWidth = 0;
    qreal widest = 0; // widest line painted so far; a proportional font can make it wider
    Pos anchor, cursor;
    Pos toldAnchor, toldCursor; // as last told with TMemo::caretMoved
    bool layoutPending = false; // a layout is owed
    bool layoutQueued = false;  // one is posted for the next turn
    QElapsedTimer sinceLayout;  // started at each layout
    QBasicTimer layoutTimer;    // a layout held back to keep to the interval
    QBasicTimer quietTimer;     // tells when lines held back by it stop coming
    bool appendedSinceQuiet = false;
    bool appended = false;      // lines came since the last layout
    int droppedSinceLayout = 0; // lines the view moved up by since the last layout
    bool replaced = false;      // cleared or set anew since the last layout
    bool selecting = false;
    QPoint dragPos;
    QBasicTimer autoScroll;
    QColor color, fontColor;
    QFont renderFont, boldFont;
    memo::Metrics metrics;

    LineSearch search;
    std::optional<std::pair<std::uint64_t, int>> match; // id and column of the selected match
    QBasicTimer counting;
    std::uint64_t countedTo = 0; // id of the first line not counted yet
    qint64 total = 0;
    qint64 current = 0;
    // Ids of lines, from and to (exclusive), that the search which selected the match found
    // none in: the count goes past them, so a find is one pass over the lines, not two.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> noMatches;

    void setFont(const QFont& font) {
        renderFont = font;
        // A family this system lacks falls back to a fixed-pitch one, as an output pane wants.
        if (renderFont.styleHint() == QFont::AnyStyle) renderFont.setStyleHint(QFont::TypeWriter);
        boldFont = renderFont;
        boldFont.setBold(true);
        metrics.reset(renderFont);
        gutterWidth = std::ceil(metrics.fm.horizontalAdvance(QStringLiteral("00:00:00.000 ")));
        measuredId.reset();
        widest = 0;
    }

    // The lines about to be added came now.
    void stamp() { times.note(store.firstId() + store.size(), QDateTime::currentMSecsSinceEpoch()); }
    qreal gutter() const { return showTimes ? gutterWidth : 0; }
    // Viewport x of the text's column 0, with the view scrolled right by scrolled pixels.
    qreal textLeft(int scrolled) const { return memo::kMargin + gutter() - scrolled; }
    // When line index came, as the gutter shows it; empty for the notice line.
    QString timeText(int index) const {
        if (isNotice(index)) return {};
        const auto msecs = times.at(idOf(index));
        return msecs ? QDateTime::fromMSecsSinceEpoch(*msecs).toString(QStringLiteral("HH:mm:ss.zzz"))
                     : QString();
    }

    // Line 0 tells how many lines were dropped, once some were.
    int notice() const { return store.firstId() > 0 ? 1 : 0; }
    int count() const { return int(store.size()) + notice(); }
    bool isNotice(int index) const { return index == 0 && notice(); }
    LineStore::Line stored(int index) const { return store.at(size_t(index - notice())); }
    int indexOf(std::uint64_t id) const { return int(id - store.firstId()) + notice(); }
    std::uint64_t idOf(int index) const { return store.firstId() + std::uint64_t(index - notice()); }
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

    // The text in one run of the default style.
    static Shown unstyled(QString text) {
        Shown s{std::move(text), {}};
        s.runs.push_back({0, int(s.text.size()), AnsiStyle{}});
        return s;
    }

    Shown styled(int index) const {
        if (isNotice(index) || !stored(index).controls) return unstyled(shown(index));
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

    // A Windows-1252 line without controls, one column a byte, too wide to decode whole
    // for a paint.
    bool isWidePlain(int index) const {
        constexpr std::size_t kWide = 4096;
        if (isNotice(index)) return false;
        const LineStore::Line line = stored(index);
        return LineSearch::isPlain(line) && line.bytes.size() > kWide;
    }
    // Columns from to to of such a line, as shown.
    Shown plainSlice(int index, int from, int to) const {
        return unstyled(fromBytes(stored(index).bytes.substr(size_t(from), size_t(to - from))));
    }

    int columns(int index) const {
        return isNotice(index) ? int(noticeText().size()) : int(store.columns(size_t(index - notice())));
    }

    // A line longer than the byte cap keeps its end, as one that grows past it does.
    void add(std::string_view bytes, bool utf8) {
        if (bytes.size() > kMaxBytes) {
            noteColumns(store.append({}, utf8));
            return extend(bytes.substr(bytes.size() - kMaxBytes - 1));
        }
        noteColumns(store.append(bytes, utf8));
        keepWithinCaps();
    }

    void extend(std::string_view bytes) {
        if (bytes.empty()) return;
        const bool cut = stored(count() - 1).bytes.size() + bytes.size() > kMaxBytes;
        const std::size_t columns = store.extendLast(bytes);
        noteColumns(cut ? store.cutLast(kMaxBytes) : columns);
        keepWithinCaps();
    }

    void addRun(std::span<const std::string_view> lines) {
        if (lines.empty()) return;
        for (const std::string_view line : lines)
            if (line.size() > kMaxBytes) return addEach(lines);
        const auto [index, columns] = store.appendRun(lines);
        noteColumns(columns, store.size() - lines.size() + index);
        keepWithinCaps();
    }

    void addEach(std::span<const std::string_view> lines) {
        for (const std::string_view line : lines)
            add(line, false);
    }

    // Notes the columns of a line just added, or that grew: the last one unless told.
    void noteColumns(std::size_t columns, std::optional<std::size_t> index = std::nullopt) {
        if (!hasLongest || columns > longestColumns) {
            hasLongest = true;
            longestColumns = columns;
            longestId = store.firstId() + index.value_or(store.size() - 1);
            measuredId.reset();
        }
        appended = true;
    }

    void keepWithinCaps() {
        if (store.size() + size_t(notice()) > size_t(kMaxLines))
            dropOldest(store.size() + 1 - size_t(kMaxLines));
        if (store.bytes() > kMaxBytes) dropOldest(store.oldestHolding(store.bytes() - kMaxBytes));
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
        const auto [bytes, utf8] = encode(text);
        addLines(bytes, utf8);
    }

    // Drops the oldest lines; the notice line then tells of them.
    void dropOldest(std::size_t drop) {
        const int before = notice();
        store.dropOldest(drop);
        times.dropBefore(store.firstId());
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
        // A fixed pitch places a column by arithmetic: a wide line is not decoded for it.
        if (metrics.advance > 0) {
            const qreal x = at.x() - left;
            return {line, x <= 0 ? 0 : std::min(columns(line), int(x / metrics.advance + 0.5))};
        }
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
    // Lines a forward scan passed over without a match go into noMatches.
    std::optional<Pos> scan(Pos from, bool backwards);
    // The first line from first to last (both included; down when backwards) with a match;
    // first one step beyond last is an empty range.
    std::optional<int> lineWithMatch(int first, int last, bool backwards) const;
    // Plain lines that follow one another in one block of the store, searched as one run
    // of bytes: the first line's index, the bytes from its start to the last one's end,
    // and where each line starts and ends in them.
    struct PlainRun {
        int low = 0;
        std::string_view bytes;
        std::vector<std::size_t> starts, ends;
        // The line of the run that holds a match of length n at at, if one does.
        std::optional<int> lineOf(std::size_t at, std::size_t n) const;
    };
    // Such a run from index down towards last, for a search backwards.
    PlainRun plainRunDown(int index, int last) const;
    std::optional<int> lastLineInRun(const PlainRun& run) const;
    // The matches in the count lines from index on, which LineStore::plainRunFrom found.
    // firstOnly stops at the first match; firstLine is that match's line.
    struct RunMatches {
        std::size_t count = 0;
        std::optional<int> firstLine;
    };
    RunMatches matchesInRun(int index, std::size_t count, bool firstOnly) const;
    void restartCount() {
        countedTo = store.firstId();
        total = 0;
        current = 0;
        noMatches.clear();
    }
    void noMatchesIn(int from, int to) {
        if (from < to) noMatches.emplace_back(idOf(from), idOf(to));
    }

    bool countDone() const { return countedTo >= store.firstId() + store.size(); }

    // Counts up to the end or until the slice is used; true when done.
    bool countSlice();
};
