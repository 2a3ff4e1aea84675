// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane: a SITE reply streamed by a local server through the shown window's own chain
// (socket, TNMFTP framing, FTPStatus, the pane), against its floor measured in the same
// run: a reader of the same bytes from the same server that keeps them and notes where each
// line starts, which is what any pane must do. Each phase follows 4 s of idle, as a reply
// does that an operator waits for; the two take turns, and each repetition is reported.
// The window runs as it starts, or with the operator's record on: View, "Show Times"
// (the pane keeps each run of lines' time), or File, "Keep Session Logs" (every line
// also appended to the site's log), against the same floor.
#include "SiteReply.h"
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "core/record/RecordSettings.h"
#include "platform/ftp/NMFTP.h"
#include "platform/widgets/LineStore.h"
#include "platform/widgets/Memo.h"
#include "platform/widgets/TextMemory.h"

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
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <deque>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using bench::siteReply;

const int kKeyProbeMs = 20;

void sendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// A server on 127.0.0.1 in its own thread, as a separate process would be. In FTP mode it
// greets, takes USER and PASS, answers each SITE command with the prebuilt reply and QUIT
// with 221; in raw mode it sends the reply at once and closes.
class ReplyServer {
public:
    ReplyServer(const std::string& reply, bool ftp) : reply_(reply), ftp_(ftp) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 1);
        socklen_t size = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ReplyServer() {
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    void serve() {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        if (!ftp_) {
            sendAll(peer, reply_);
        } else {
            sendAll(peer, "220 bench ready\r\n");
            std::string pending;
            char buffer[4096];
            for (bool open = true; open;) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                pending.append(buffer, size_t(n));
                for (size_t lf; open && (lf = pending.find('\n')) != std::string::npos;
                     pending.erase(0, lf + 1))
                    open = answer(peer, pending.substr(0, lf));
            }
        }
        ::shutdown(peer, SHUT_RDWR);
        ::close(peer);
    }

    bool answer(int peer, const std::string& command) {
        if (command.rfind("USER", 0) == 0)
            sendAll(peer, "331 Password required.\r\n");
        else if (command.rfind("PASS", 0) == 0)
            sendAll(peer, "230 User logged in.\r\n");
        else if (command.rfind("SITE", 0) == 0)
            sendAll(peer, reply_);
        else if (command.rfind("QUIT", 0) == 0) {
            sendAll(peer, "221 Goodbye.\r\n");
            return false;
        } else
            sendAll(peer, "200 OK.\r\n");
        return true;
    }

    std::string reply_;
    bool ftp_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// Connects a plain reader to a raw-mode server.
int connectTo(const ReplyServer& server) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(uint16_t(server.port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return fd;
}

// The storing floor: what any pane must do with the same bytes. Each read is kept in
// blocks of the pane's size, taken from the system as the pane takes its own, and the
// start of every line is noted in chunks that grow as the pane's records do.
double storingReadSeconds(const std::string& reply, size_t expectedLines) {
    constexpr size_t kBlock = LineStore::kBlockSize;
    constexpr size_t kStarts = 64 * 1024;
    struct Blocks : std::deque<char*> {
        ~Blocks() {
            for (char* block : *this)
                text_memory::release(block, kBlock);
        }
    };
    ReplyServer server(reply, false);
    Blocks blocks;
    std::deque<std::unique_ptr<std::uint64_t[]>> starts;
    size_t lineCount = 0;
    const auto noteStart = [&](std::uint64_t at) {
        if (lineCount % kStarts == 0) starts.emplace_back(new std::uint64_t[kStarts]);
        starts.back()[lineCount++ % kStarts] = at;
    };
    QElapsedTimer clock;
    clock.start();
    const int fd = connectTo(server);
    std::vector<char> buffer(64 * 1024);
    size_t got = 0, used = kBlock;
    noteStart(0);
    for (ssize_t n; got < reply.size() && (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        for (size_t copied = 0; copied < size_t(n);) {
            if (used == kBlock) {
                blocks.push_back(text_memory::allocate(kBlock));
                used = 0;
            }
            const size_t piece = std::min(size_t(n) - copied, kBlock - used);
            std::memcpy(blocks.back() + used, buffer.data() + copied, piece);
            used += piece;
            copied += piece;
        }
        for (const char* at = buffer.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(buffer.data() + n - at))));)
            noteStart(got + size_t(++at - buffer.data()));
        got += size_t(n);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(fd);
    // The last start is the end of the bytes.
    return lineCount == expectedLines + 1 ? seconds : -1;
}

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

long statusKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void resetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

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
    const long idleKb = statusKb("VmRSS:");
    resetPeakMemory();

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
    run.paneMb = double(statusKb("VmRSS:") - idleKb) / 1024;
    run.peakMb = double(statusKb("VmHWM:") - idleKb) / 1024;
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
