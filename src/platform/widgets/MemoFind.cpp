// SPDX-License-Identifier: GPL-3.0-or-later
// The output pane's find: matches highlighted, the selected one scrolled into view, and
// the count made in slices between events so typing stays responsive.
#include "platform/widgets/MemoImpl.h"

#include <QElapsedTimer>
#include <QScrollBar>

namespace {

const qint64 kCountSliceNs = 8'000'000; // counting matches between events, per turn

} // namespace

using memo::kMargin;
using memo::Pos;

auto TMemo::Impl::scan(Pos from, bool backwards) const -> std::optional<Pos> {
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

bool TMemo::Impl::countSlice() {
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

void TMemo::setSearch(const QString& text, bool matchCase) {
    d->search.setNeedle(text, matchCase);
    d->match.reset();
    d->restartCount();
    viewport()->update();
    countAfterPaint();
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
    const qreal x0 = d->metrics.x(text, fromColumn) + kMargin, x1 = d->metrics.x(text, toColumn) + kMargin;
    QScrollBar* h = horizontalScrollBar();
    const int width = viewport()->width();
    if (x0 < h->value() || x1 > h->value() + width) h->setValue(int(x0) - width / 3);
}
