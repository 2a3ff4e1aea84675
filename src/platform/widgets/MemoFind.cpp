// SPDX-License-Identifier: GPL-3.0-or-later
// The output pane's find: matches highlighted, the selected one scrolled into view, and
// the count made in slices between events so typing stays responsive.
#include "platform/widgets/MemoImpl.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

const qint64 kCountSliceNs = 8'000'000; // counting matches between events, per turn
// Most bytes of plain lines searched or counted as one run, which bounds the copy a
// search without case folds and the work between two looks at a count's clock.
constexpr std::size_t kRunBytes = 64 * 1024;

// The first place of needle in text at or after from, as string_view::find finds it, but a
// place's last character is compared before the rest: on lines that all start alike the
// first character is found on each, and most are then passed over without a memcmp.
std::size_t findForward(std::string_view text, std::string_view needle, std::size_t from) {
    constexpr std::size_t npos = std::string_view::npos;
    if (needle.empty() || needle.size() > text.size()) return npos;
    const std::size_t lastStart = text.size() - needle.size();
    for (std::size_t at = from; at <= lastStart; ++at) {
        const void* hit = std::memchr(text.data() + at, needle.front(), lastStart - at + 1);
        if (!hit) return npos;
        at = std::size_t(static_cast<const char*>(hit) - text.data());
        if (text[at + needle.size() - 1] == needle.back() &&
            std::memcmp(text.data() + at, needle.data(), needle.size()) == 0)
            return at;
    }
    return npos;
}

} // namespace

using memo::kMargin;
using memo::Pos;

auto TMemo::Impl::scan(Pos from, bool backwards) -> std::optional<Pos> {
    const int n = count();
    if (!search.active() || n == 0) return std::nullopt;
    from = clamp(from.line, from.column);
    // The line searched from, at or after its column (before it when backwards);
    const std::vector<int> here = matchesIn(from.line);
    const auto it = std::lower_bound(here.begin(), here.end(), from.column);
    if (backwards ? it != here.begin() : it != here.end())
        return Pos{from.line, backwards ? *std::prev(it) : *it};
    // then the lines after it (before it) up to the end, then from the other end round to
    // the line itself again, now all of it.
    std::optional<int> line =
        backwards ? lineWithMatch(from.line - 1, 0, true) : lineWithMatch(from.line + 1, n - 1, false);
    if (!backwards) noMatchesIn(from.line + 1, line.value_or(n));
    if (!line) {
        line = backwards ? lineWithMatch(n - 1, from.line, true) : lineWithMatch(0, from.line, false);
        // Found nowhere, line from.line is none of the count's either.
        if (!backwards) noMatchesIn(0, line.value_or(from.line + 1));
    }
    if (!line) return std::nullopt;
    const std::vector<int> found = matchesIn(*line);
    return Pos{*line, backwards ? found.back() : found.front()};
}

// Plain lines laid out one after another in the store are searched as one run of bytes,
// so folding and finding cost per byte rather than per line.
std::optional<int> TMemo::Impl::lineWithMatch(int first, int last, bool backwards) const {
    const int step = backwards ? -1 : 1;
    for (int index = first; index != last + step;) {
        if (isNotice(index) || !LineSearch::isPlain(stored(index))) {
            if (!matchesIn(index).empty()) return index;
            index += step;
            continue;
        }
        if (!backwards) {
            // Where each line lies is looked at only once a place is found.
            const std::size_t lines =
                store.plainRunFrom(size_t(index - notice()), size_t(last - notice()), kRunBytes);
            if (const auto found = matchesInRun(index, lines, true).firstLine) return found;
            index += int(lines);
            continue;
        }
        const PlainRun run = plainRunDown(index, last);
        if (const auto found = lastLineInRun(run)) return found;
        index = run.low - 1;
    }
    return std::nullopt;
}

auto TMemo::Impl::plainRunDown(int index, int last) const -> PlainRun {
    int far = index;
    const std::string_view start = stored(index).bytes;
    const char* const high = start.data() + start.size();
    for (int next = index - 1; next >= last && !isNotice(next); far = next--) {
        const LineStore::Line line = stored(next);
        if (!LineSearch::isPlain(line) || !store.follows(size_t(far - notice())) ||
            std::size_t(high - line.bytes.data()) > kRunBytes)
            break;
    }
    PlainRun run;
    run.low = far;
    const int count = index - far + 1;
    const char* const low = stored(run.low).bytes.data();
    run.starts.reserve(size_t(count));
    run.ends.reserve(size_t(count));
    for (int i = run.low; i < run.low + count; ++i) {
        const std::string_view bytes = stored(i).bytes;
        run.starts.push_back(std::size_t(bytes.data() - low));
        run.ends.push_back(run.starts.back() + bytes.size());
    }
    run.bytes = std::string_view(low, run.ends.back());
    return run;
}

std::optional<int> TMemo::Impl::PlainRun::lineOf(std::size_t at, std::size_t n) const {
    const std::size_t k = std::size_t(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
    // A place found that runs past the end of its line, or lies between two, is no match.
    if (k == 0 || at + n > ends[k - 1]) return std::nullopt;
    return low + int(k) - 1;
}

// The last line of the run with a match.
std::optional<int> TMemo::Impl::lastLineInRun(const PlainRun& run) const {
    const std::string_view needle = search.plainNeedle();
    if (needle.empty()) return std::nullopt;
    const std::string_view text = search.searchable(run.bytes);
    constexpr std::size_t npos = std::string_view::npos;
    for (std::size_t at = text.rfind(needle); at != npos; at = at == 0 ? npos : text.rfind(needle, at - 1))
        if (const auto found = run.lineOf(at, needle.size())) return found;
    return std::nullopt;
}

// The matches in such a run's lines, not overlapping within a line, as countIn counts
// them line by line; where a line starts is looked at only once a match is found.
auto TMemo::Impl::matchesInRun(int index, std::size_t count, bool firstOnly) const -> RunMatches {
    RunMatches matches;
    const std::string_view needle = search.plainNeedle();
    if (needle.empty()) return matches;
    const std::string_view first = stored(index).bytes, last = stored(index + int(count) - 1).bytes;
    const std::string_view text = search.searchable(
        std::string_view(first.data(), std::size_t(last.data() + last.size() - first.data())));
    const auto lineAt = [&](std::size_t k) {
        const std::string_view line = stored(index + int(k)).bytes;
        const std::size_t start = std::size_t(line.data() - first.data());
        return std::pair(start, start + line.size());
    };
    // Matches come in order: the line of each is found by walking on from the last one's.
    std::size_t k = 0;
    auto [start, end] = lineAt(0);
    for (std::size_t at = findForward(text, needle, 0); at != std::string_view::npos;) {
        while (at >= end && k + 1 < count)
            std::tie(start, end) = lineAt(++k);
        const bool inLine = at >= start && at + needle.size() <= end;
        if (inLine && !matches.firstLine) matches.firstLine = index + int(k);
        if (inLine && firstOnly) return {1, matches.firstLine};
        matches.count += inLine;
        at = findForward(text, needle, at + (inLine ? needle.size() : 1));
    }
    return matches;
}

bool TMemo::Impl::countSlice() {
    QElapsedTimer slice;
    slice.start();
    const std::uint64_t endId = store.firstId() + store.size();
    for (int n = 1; countedTo < endId; ++n) {
        for (const auto& [from, to] : noMatches)
            if (countedTo >= from && countedTo < to) countedTo = to;
        if (countedTo >= endId) break;
        const int index = indexOf(countedTo);
        const LineStore::Line line = stored(index);
        const bool selected = match && match->first == countedTo;
        if (selected) {
            const std::vector<int> found = search.matchesIn(line);
            current =
                total + 1 + (std::lower_bound(found.begin(), found.end(), match->second) - found.begin());
            total += qint64(found.size());
            ++countedTo;
        } else if (LineSearch::isPlain(line)) {
            // Up to the selected match's line, which is counted on its own.
            const int last = match && match->first > countedTo && match->first < endId
                                 ? indexOf(match->first) - 1
                                 : count() - 1;
            const std::size_t lines =
                store.plainRunFrom(size_t(index - notice()), size_t(last - notice()), kRunBytes);
            total += qint64(matchesInRun(index, lines, false).count);
            countedTo += std::uint64_t(lines);
        } else {
            total += qint64(search.countIn(line));
            ++countedTo;
        }
        if (n % 16 == 0 && slice.nsecsElapsed() > kCountSliceNs) return countDone();
    }
    return true;
}

void TMemo::setSearch(const QString& text, bool matchCase) {
    d->search.setNeedle(text, matchCase);
    d->match.reset();
    d->restartCount();
    viewport()->update();
    countAfterPaint();
}

bool TMemo::findFrom(int line, int column, bool backwards) {
    d->restartCount();
    const std::optional<Pos> found = d->scan({line, column}, backwards);
    d->match.reset();
    if (found) {
        const int length = d->search.needleLength();
        d->anchor = *found;
        d->cursor = {found->line, found->column + length};
        d->match = {{d->idOf(found->line), found->column}};
        scrollIntoView(found->line, found->column, found->column + length);
        tellSelection();
    }
    viewport()->update();
    countAfterPaint();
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

std::optional<std::pair<int, int>> TMemo::selectedMatch() const {
    if (!d->match) return std::nullopt;
    return std::pair{d->indexOf(d->match->first), d->match->second};
}

int TMemo::topLine() const {
    return verticalScrollBar()->value();
}

// The count starts after the paint that shows the match: a posted call runs after the
// repaint already asked for, where a timer's slice would run first.
void TMemo::countAfterPaint() {
    d->counting.stop();
    if (!d->search.active()) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (d->search.active() && !d->countDone() && !d->counting.isActive()) d->counting.start(0, this);
        },
        Qt::QueuedConnection);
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
    const qreal left = kMargin + d->gutter();
    const qreal x0 = d->metrics.x(text, fromColumn) + left, x1 = d->metrics.x(text, toColumn) + left;
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width();
    if (x0 < h->value() || x1 > h->value() + width)
        h->setValue(int(std::min(x0, qreal(INT_MAX / 2))) - width / 3);
}
