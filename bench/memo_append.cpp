// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane: a SITE reply streamed by a local server through the shown window's own chain
// (socket, TNMFTP framing, FTPStatus, the pane), against two floors measured in the same
// run: a raw socket reader of the same bytes, and a reader that also keeps them and notes
// where each line starts, which is what any pane must do.
#include "SiteReply.h"
#include "WindowBenchMain.h"
#include "app/MainForm.h"
#include "platform/ftp/NMFTP.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <deque>
#include <fstream>
#include <malloc.h>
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

// The raw floor: the same bytes read off a loopback socket and thrown away.
double rawReadSeconds(const std::string& reply) {
    ReplyServer server(reply, false);
    QElapsedTimer clock;
    clock.start();
    const int fd = connectTo(server);
    std::vector<char> buffer(64 * 1024);
    size_t got = 0;
    for (ssize_t n; got < reply.size() && (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;)
        got += size_t(n);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(fd);
    return seconds;
}

// The storing floor: what any pane must do with the same bytes. Each read is kept in
// blocks of 1 MiB, allocated as they fill, and the start of every line is noted.
double storingReadSeconds(const std::string& reply, size_t expectedLines) {
    constexpr size_t kBlock = size_t(1) << 20;
    ReplyServer server(reply, false);
    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::uint64_t> starts;
    QElapsedTimer clock;
    clock.start();
    const int fd = connectTo(server);
    std::vector<char> buffer(64 * 1024);
    size_t got = 0, used = kBlock;
    starts.push_back(0);
    for (ssize_t n; got < reply.size() && (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        for (size_t copied = 0; copied < size_t(n);) {
            if (used == kBlock) {
                blocks.emplace_back(new char[kBlock]);
                used = 0;
            }
            const size_t piece = std::min(size_t(n) - copied, kBlock - used);
            std::memcpy(blocks.back().get() + used, buffer.data() + copied, piece);
            used += piece;
            copied += piece;
        }
        for (const char* at = buffer.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(buffer.data() + n - at))));)
            starts.push_back(got + size_t(++at - buffer.data()));
        got += size_t(n);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(fd);
    // The last start is the end of the bytes.
    return starts.size() == expectedLines + 1 ? seconds : -1;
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

void BM_SiteReplyThroughTheWindow(benchmark::State& state) {
    const int lines = int(state.range(0));
    const std::string reply = siteReply(lines);
    ReplyServer server(reply, true);
    TfrmMain form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) state.SkipWithError("window not shown");
    form.FTP->Host = "127.0.0.1";
    form.FTP->Port = server.port();
    form.FTP->UserID = "bench";
    form.FTP->Password = "bench";
    form.FTP->Security = TFtpSecurity::None;
    form.bbLogin->click();
    if (!form.FTP->Connected()) state.SkipWithError("login failed");
    QLineEdit* line = form.CommandText->lineEdit();

    double chainSeconds = 0, endSeconds = 0, rawSeconds = 0, storingSeconds = 0;
    double largestPaintGapMs = 0, largestKeyWaitMs = 0, largestRepaintWaitMs = 0;
    double paneMb = 0, peakMb = 0;
    for (auto _ : state) {
        form.Memo->clear();
        QCoreApplication::processEvents();
        rawSeconds += rawReadSeconds(reply);
        const double storing = storingReadSeconds(reply, size_t(lines));
        if (storing < 0) state.SkipWithError("the storing floor lost lines");
        storingSeconds += storing;
        // What the last run freed goes back to the system, so the idle figure is the window's.
        malloc_trim(0);
        const long idleKb = statusKb("VmRSS:");
        resetPeakMemory();
        form.CommandText->setFocus();
        form.CommandText->setEditText("USERS");

        QElapsedTimer clock;
        clock.start();
        PaintClock paints(form.Memo->viewport(), clock);
        KeyProbe keys(line);
        const int expected = form.Memo->lineCount() + 1 + lines; // the echo, then the reply
        QTest::keyClick(form.CommandText, Qt::Key_Return);       // returns once the reply is in
        const double chain = double(clock.nsecsElapsed()) / 1e9;
        if (form.Memo->lineCount() != expected) state.SkipWithError("lines lost");
        // Done once a paint has shown the last line.
        const int paintsAtLastLine = paints.paints;
        while (paints.paints == paintsAtLastLine)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        keys.stop();
        state.SetIterationTime(seconds);
        chainSeconds += chain;
        endSeconds += seconds;
        largestRepaintWaitMs = std::max(largestRepaintWaitMs, (seconds - chain) * 1e3);
        largestPaintGapMs = std::max(largestPaintGapMs, double(paints.largestGapNs) / 1e6);
        largestKeyWaitMs = std::max(largestKeyWaitMs, double(keys.largestWaitNs) / 1e6);
        paneMb = std::max(paneMb, double(statusKb("VmRSS:") - idleKb) / 1024);
        peakMb = std::max(peakMb, double(statusKb("VmHWM:") - idleKb) / 1024);
    }
    const double runs = double(state.iterations());
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["lines_per_s"] = lines * runs / endSeconds;
    state.counters["storing_floor_lines_per_s"] = lines * runs / storingSeconds;
    state.counters["raw_floor_lines_per_s"] = lines * runs / rawSeconds;
    // End to end (the last line painted) against the storing floor: the target's figure.
    state.counters["ratio_to_storing_floor"] = endSeconds / storingSeconds;
    // Up to the last line in the pane, without the wait for the paint that shows it.
    state.counters["chain_ratio_to_storing_floor"] = chainSeconds / storingSeconds;
    state.counters["ratio_to_raw_floor"] = endSeconds / rawSeconds;
    state.counters["chain_ms"] = chainSeconds / runs * 1e3;
    state.counters["storing_floor_ms"] = storingSeconds / runs * 1e3;
    state.counters["largest_repaint_wait_ms"] = largestRepaintWaitMs;
    state.counters["largest_paint_gap_ms"] = largestPaintGapMs;
    state.counters["largest_key_wait_ms"] = largestKeyWaitMs;
    state.counters["pane_MB"] = paneMb;
    state.counters["peak_MB"] = peakMb;
    form.Memo->clear();
    form.FTP->Disconnect();
}
BENCHMARK(BM_SiteReplyThroughTheWindow)
    ->Arg(200000)
    ->Arg(1000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return bench::runWindowBenchmarks(argc, argv);
}
