// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane: a 200,000-line reply read from a loopback socket into a shown pane, and raw appends.
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstring>
#include <future>
#include <thread>

namespace {

const int kLines = 200000;
const qint64 kTurnBudgetNs = 8'000'000; // work per event-loop turn, so the window keeps painting

// A glftpd-like SITE reply: "200-" body lines and the closing line.
QByteArray siteReply() {
    QByteArray reply;
    reply.reserve(kLines * 64);
    for (int i = 0; i < kLines - 1; ++i)
        reply += QByteArray("200- | user") + QByteArray::number(i) +
                 " | siteops |  1234567 MB | Up: 12.5 GB | Dn: 3.2 GB |\r\n";
    reply += "200 Command Successful.\r\n";
    return reply;
}

// Serves one connection with the reply from its own thread, as a separate server process would.
class ReplyServer {
public:
    explicit ReplyServer(const QByteArray& reply) {
        std::promise<quint16> port;
        port_ = port.get_future();
        thread_ = std::thread([reply, port = std::move(port)]() mutable {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            port.set_value(server.serverPort());
            if (!server.waitForNewConnection(30000)) return;
            QTcpSocket* peer = server.nextPendingConnection();
            peer->write(reply);
            while (peer->bytesToWrite() > 0 && peer->waitForBytesWritten(30000)) {
            }
            peer->disconnectFromHost();
            if (peer->state() != QAbstractSocket::UnconnectedState) peer->waitForDisconnected(30000);
        });
    }
    ~ReplyServer() { thread_.join(); }
    quint16 port() { return port_.get(); }

private:
    std::future<quint16> port_;
    std::thread thread_;
};

// Frames the socket's bytes at LF into the pane, a bounded amount of work per turn.
class Reader {
public:
    Reader(QTcpSocket& socket, TMemo& memo) : socket_(socket), memo_(memo) {
        QObject::connect(&socket_, &QTcpSocket::readyRead, &socket_, [this] { schedule(); });
    }
    int lines() const { return lines_; }

private:
    void schedule() {
        if (scheduled_) return;
        scheduled_ = true;
        QTimer::singleShot(0, &socket_, [this] { drain(); });
    }

    void drain() {
        scheduled_ = false;
        QElapsedTimer turn;
        turn.start();
        while (turn.nsecsElapsed() < kTurnBudgetNs) {
            if (offset_ == buffer_.size()) {
                buffer_ = socket_.read(256 * 1024);
                offset_ = 0;
                if (buffer_.isEmpty()) return;
            }
            appendLines(256);
        }
        schedule();
    }

    void appendLines(int most) {
        const char* data = buffer_.constData();
        for (int n = 0; n < most; ++n) {
            const void* lf = std::memchr(data + offset_, '\n', size_t(buffer_.size() - offset_));
            if (!lf) {
                partial_.append(data + offset_, size_t(buffer_.size() - offset_));
                offset_ = buffer_.size();
                return;
            }
            const qsizetype end = static_cast<const char*>(lf) - data;
            partial_.append(data + offset_, size_t(end - offset_));
            offset_ = end + 1;
            if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
            memo_.Append(fromBytes(partial_));
            partial_.clear();
            ++lines_;
        }
    }

    QTcpSocket& socket_;
    TMemo& memo_;
    QByteArray buffer_;
    qsizetype offset_ = 0;
    std::string partial_;
    int lines_ = 0;
    bool scheduled_ = false;
};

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

struct ShownMemo {
    ShownMemo() {
        QFont font("Terminal");
        font.setPixelSize(12);
        memo.setFont(font);
        memo.resize(460, 330);
        memo.show();
        while (!memo.windowHandle() || !memo.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }
    TMemo memo;
};

void BM_LoopbackReplyToShownPane(benchmark::State& state) {
    const QByteArray reply = siteReply();
    ShownMemo shown;
    qint64 largestGapNs = 0;
    int paints = 0;
    for (auto _ : state) {
        shown.memo.Clear();
        QCoreApplication::processEvents();
        ReplyServer server(reply);
        const quint16 port = server.port();

        QElapsedTimer clock;
        clock.start();
        PaintClock paintClock(shown.memo.viewport(), clock);
        QTcpSocket socket;
        Reader reader(socket, shown.memo);
        socket.connectToHost(QHostAddress::LocalHost, port);
        // Done once the last line is in and a paint has shown it.
        int paintsAtLastLine = -1;
        while (paintsAtLastLine < 0 || paintClock.paints <= paintsAtLastLine) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (paintsAtLastLine < 0 && reader.lines() == kLines) paintsAtLastLine = paintClock.paints;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        largestGapNs = std::max(largestGapNs, paintClock.largestGapNs);
        paints += paintClock.paints;
        if (shown.memo.LineCount() != kLines) state.SkipWithError("lines lost");
        socket.disconnectFromHost();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
    state.counters["largest_paint_gap_ms"] = double(largestGapNs) / 1e6;
    state.counters["paints_per_run"] = double(paints) / double(state.iterations());
}
BENCHMARK(BM_LoopbackReplyToShownPane)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RawAppend(benchmark::State& state) {
    QStringList lines;
    for (const QByteArray& line : siteReply().split('\n'))
        if (!line.isEmpty()) lines << fromBytes(line.chopped(1).toStdString());
    ShownMemo shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.memo.Clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        for (const QString& line : lines)
            shown.memo.Append(line);
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_RawAppend)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
