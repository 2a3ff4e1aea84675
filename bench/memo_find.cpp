// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane's find bar on a 1,000,000-line pane in the shown window: from the key that
// completes the text to the paint that shows the first match, and to the count, for a
// text on every line, one on the last line only and one on none; the count, from the key,
// against its floor, the same bytes folded and searched in the same run.
#include "SiteReply.h"
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "platform/widgets/LineSearch.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/MemoFindBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <benchmark/benchmark.h>

namespace {

const int kPaneLines = 1'000'000;

const struct {
    const char* what;
    const char* text;
} kSearches[] = {
    {"on_every_line", "siteops"},
    {"on_the_last_line_only", "user999998"},
    {"on_no_line", "no such user"},
};

// Counts the pane's paints.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* viewport) { viewport->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    int paints = 0;
};

// The floor of a count: the same bytes folded and searched a run of 64 KiB at a time,
// with nothing else to do.
double foldAndSearchMs(const std::string& bytes, const QString& text, qint64& matches) {
    LineSearch search;
    search.setNeedle(text, false);
    const std::string_view needle = search.plainNeedle();
    constexpr std::size_t kRun = 64 * 1024;
    QElapsedTimer clock;
    clock.start();
    matches = 0;
    for (std::size_t from = 0, to; from < bytes.size(); from = to) {
        // Runs end at a line end, as the pane's do.
        to = from + kRun >= bytes.size() ? bytes.size() : bytes.rfind('\n', from + kRun) + 1;
        const std::string_view run = search.searchable(std::string_view(bytes).substr(from, to - from));
        for (std::size_t at = run.find(needle); at != std::string_view::npos;
             at = run.find(needle, at + needle.size()))
            ++matches;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

void waitFor(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_FindOnAFullPane(benchmark::State& state) {
    const auto& search = kSearches[state.range(0)];
    state.SetLabel(search.what);
    TfrmMain form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) state.SkipWithError("window not shown");
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    const std::string reply = bench::siteReply(kPaneLines);
    form.Memo->appendBytes(std::string_view(reply).substr(0, reply.size() - 2));
    QCoreApplication::processEvents();
    QLineEdit* field = form.FindBar->field();
    const QString text = QString::fromLatin1(search.text);
    PaintCounter paints(form.Memo->viewport());
    qint64 counted = -1;
    QObject::connect(form.Memo, &TMemo::searchCounted, [&counted](qint64, qint64 total) { counted = total; });

    double firstMatchMs = 0, countMs = 0, floorMs = 0, countSumMs = 0, floorSumMs = 0;
    qint64 floorMatches = 0;
    for (auto _ : state) {
        const double floor = foldAndSearchMs(reply, text, floorMatches);
        // From the top of the view with nothing selected, the text but its last letter typed.
        form.FindBar->closeBar();
        form.Memo->select(0, 0, 0, 0);
        form.Memo->verticalScrollBar()->setValue(0);
        field->clear();
        form.FindBar->open();
        field->blockSignals(true);
        field->setText(text.chopped(1));
        field->blockSignals(false);
        QCoreApplication::processEvents();
        counted = -1;
        const int paintsBefore = paints.paints;

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, text.back().toLatin1());
        waitFor([&] { return paints.paints > paintsBefore; });
        const double shownMs = double(clock.nsecsElapsed()) / 1e6;
        waitFor([&] { return counted >= 0; });
        const double allMs = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(shownMs / 1e3);
        firstMatchMs = std::max(firstMatchMs, shownMs);
        countMs = std::max(countMs, allMs);
        floorMs = std::max(floorMs, floor);
        countSumMs += allMs;
        floorSumMs += floor;
    }
    state.counters["first_match_ms"] = firstMatchMs;
    state.counters["count_ms"] = countMs;
    state.counters["floor_ms"] = floorMs;
    // From the key to the count shown, against folding and searching the same bytes.
    state.counters["count_mean_ms"] = countSumMs / double(state.iterations());
    state.counters["count_ratio_to_floor"] = countSumMs / floorSumMs;
    state.counters["matches"] = double(counted);
    if (counted != floorMatches) state.SkipWithError("the count and the floor's differ");
}
BENCHMARK(BM_FindOnAFullPane)
    ->DenseRange(0, std::size(kSearches) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
