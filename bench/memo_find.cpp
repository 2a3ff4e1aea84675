// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane's find bar on a 1,000,000-line pane in the shown window: from the key that
// completes the text to the paint that shows the first match, and to the count, for a
// text on every line, one on the last line only and one on none.
#include "SiteReply.h"
#include "WindowBenchMain.h"
#include "app/MainForm.h"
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

    double firstMatchMs = 0, countMs = 0;
    for (auto _ : state) {
        // From the top of the view with nothing selected, the text but its last letter typed.
        form.FindBar->closeBar();
        form.Memo->Select(0, 0, 0, 0);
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
    }
    state.counters["first_match_ms"] = firstMatchMs;
    state.counters["count_ms"] = countMs;
    state.counters["matches"] = double(counted);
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
