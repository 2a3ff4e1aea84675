// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane: a SITE reply streamed by a local server through the shown window's own chain
// (socket, TNMFTP framing, FTPStatus, the pane), against its floor measured in the same
// run: a reader of the same bytes from the same server that keeps them and notes where each
// line starts, which is what any pane must do. Each phase follows 4 s of idle, as a reply
// does that an operator waits for; the two take turns, and each repetition is reported.
// The window runs as it starts, or with the operator's record on: View, "Show Times"
// (the pane keeps each run of lines' time), or File, "Keep Session Logs" (every line
// also appended to the site's log), against the same floor.
#include "ProcessMemory.h"
#include "SiteReply.h"
#include "StoringFloor.h"
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "core/record/RecordSettings.h"
#include "platform/ftp/NMFTP.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <deque>
#include <malloc.h>
#include <map>
#include <string>

namespace {

using bench::ReplyServer;
using bench::siteReply;
using bench::storingReadSeconds;

const int kKeyProbeMs = 20;

// Times the paints of the pane and the largest gap between them.
class PaintClock : public QObject {
public:
    PaintClock(QWidget* viewport, const QElapsedTimer& clock) : clock_(clock) {
        viewport->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const qint64 now = clock_.nsecsElapsed();
            largestGapNs = std::max(largestGapNs, now - lastNs);
            lastNs = now;
            ++paints;
        }
        return false;
    }
    qint64 lastNs = 0;
    qint64 largestGapNs = 0;
    int paints = 0;

private:
    const QElapsedTimer& clock_;
};

// Types a key into the command line every few milliseconds while the reply streams and
// times how long each waits before the line takes it.
class KeyProbe : public QObject {
public:
    explicit KeyProbe(QWidget* target) : target_(target) {
        target->installEventFilter(this);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            posted_.push_back(clock_.nsecsElapsed());
            QCoreApplication::postEvent(target_,
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        });
        clock_.start();
        timer_.start(kKeyProbeMs);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !posted_.empty()) {
            largestWaitNs = std::max(largestWaitNs, clock_.nsecsElapsed() - posted_.front());
            posted_.pop_front();
            ++taken;
        }
        return false;
    }
    void stop() { timer_.stop(); }
    qint64 largestWaitNs = 0;
    int taken = 0;

private:
    QWidget* target_;
    QTimer timer_;
    QElapsedTimer clock_;
    std::deque<qint64> posted_;
};

// The event loop left to wait, as a window does between an operator's commands; freed
// memory is given back first, so what the next phase is handed is the system's.
void idle() {
    constexpr int kIdleMs = 4000;
    malloc_trim(0);
    QEventLoop loop;
    QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
    loop.exec();
}

const std::string& replyOf(int lines) {
    static std::map<int, std::string> replies;
    auto it = replies.find(lines);
    if (it == replies.end()) it = replies.emplace(lines, siteReply(lines)).first;
    return it->second;
}

struct WindowRun {
    double chainSeconds = 0, endSeconds = 0;
    double paintGapMs = 0, keyWaitMs = 0;
    double paneMb = 0, peakMb = 0, keptMb = 0;
};

// What the operator has switched on of the record.
enum class Record { None, ShowTimes, SessionLogs };

// The reply typed for in a window that sat idle, until a paint shows its last line.
WindowRun throughTheWindow(benchmark::State& state, int lines, Record record) {
    WindowRun run;
    ReplyServer server(replyOf(lines), true);
    QTemporaryDir stateHome;
    qputenv("XDG_STATE_HOME", stateHome.path().toLocal8Bit());
    // As the operator left them at the last close.
    WriteShowTimes(record == Record::ShowTimes);
    WriteKeepSessionLogs(record == Record::SessionLogs);
    TfrmMain form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) state.SkipWithError("window not shown");
    form.FTP->Host = "127.0.0.1";
    form.FTP->Port = server.port();
    form.FTP->UserID = "bench";
    form.FTP->Password = SecretBytes("bench");
    form.FTP->Security = TFtpSecurity::None;
    form.bbLogin->click();
    if (!form.FTP->Connected()) state.SkipWithError("login failed");
    QLineEdit* line = form.CommandText->lineEdit();
    form.CommandText->setFocus();
    form.CommandText->setEditText("USERS");
    idle();
    const long idleKb = bench::statusKb("self", "VmRSS:");
    bench::resetPeakMemory("self");

    QElapsedTimer clock;
    clock.start();
    PaintClock paints(form.Memo->viewport(), clock);
    KeyProbe keys(line);
    // The echo, then the reply, within the lines the pane holds (line 0 then tells of the
    // lines dropped).
    const int expected = std::min(TMemo::kMaxLines, form.Memo->lineCount() + 1 + lines);
    QTest::keyClick(form.CommandText, Qt::Key_Return); // returns once the reply is in
    run.chainSeconds = double(clock.nsecsElapsed()) / 1e9;
    if (form.Memo->lineCount() != expected) state.SkipWithError("lines lost");
    // Done once a paint has shown the last line.
    const int paintsAtLastLine = paints.paints;
    while (paints.paints == paintsAtLastLine)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    run.endSeconds = double(clock.nsecsElapsed()) / 1e9;
    keys.stop();
    run.paintGapMs = double(paints.largestGapNs) / 1e6;
    run.keyWaitMs = double(keys.largestWaitNs) / 1e6;
    run.paneMb = double(bench::statusKb("self", "VmRSS:") - idleKb) / 1024;
    run.peakMb = double(bench::statusKb("self", "VmHWM:") - idleKb) / 1024;
    double kept = 0;
    for (int i = std::max(1, expected - lines); i < expected; ++i)
        kept += double(form.Memo->line(i).size());
    run.keptMb = kept / (1 << 20);
    form.FTP->Disconnect();
    return run;
}

// One repetition: the window and the floor, each after its idle, in turns that swap
// from one repetition to the next.
void BM_SiteReplyThroughTheWindow(benchmark::State& state) {
    static int repetition = 0;
    const int lines = int(state.range(0));
    const Record record = Record(state.range(1));
    const std::string& reply = replyOf(lines);
    WindowRun run;
    double storing = 0;
    for (auto _ : state) {
        const bool floorFirst = repetition++ % 2 == 1;
        const auto floorPhase = [&] {
            idle();
            storing = storingReadSeconds(reply, size_t(lines));
            if (storing < 0) state.SkipWithError("the storing floor lost lines");
        };
        if (floorFirst) floorPhase();
        run = throughTheWindow(state, lines, record);
        if (!floorFirst) floorPhase();
        state.SetIterationTime(run.endSeconds);
    }
    state.SetItemsProcessed(lines);
    state.counters["lines_per_s"] = lines / run.endSeconds;
    // End to end (the last line painted) against the storing floor: the target's figure.
    state.counters["ratio_to_storing_floor"] = run.endSeconds / storing;
    // Up to the last line in the pane, without the wait for the paint that shows it.
    state.counters["chain_ratio_to_storing_floor"] = run.chainSeconds / storing;
    state.counters["chain_ms"] = run.chainSeconds * 1e3;
    state.counters["storing_floor_ms"] = storing * 1e3;
    state.counters["repaint_wait_ms"] = (run.endSeconds - run.chainSeconds) * 1e3;
    state.counters["largest_paint_gap_ms"] = run.paintGapMs;
    state.counters["largest_key_wait_ms"] = run.keyWaitMs;
    state.counters["pane_MB"] = run.paneMb;
    state.counters["peak_MB"] = run.peakMb;
    // The pane's memory against the bytes of the lines it keeps.
    state.counters["pane_to_kept_bytes"] = run.paneMb / run.keptMb;
}
BENCHMARK(BM_SiteReplyThroughTheWindow)
    ->ArgNames({"lines", "record"})
    ->Args({1000000, int(Record::None)})
    ->Args({4000000, int(Record::None)})
    ->Args({1000000, int(Record::ShowTimes)})
    ->Args({1000000, int(Record::SessionLogs)})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(8);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
