// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's wire: exchanges in order, the event-driven reader, and closing.
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/SecretMemory.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpSocket>
#include <algorithm>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

using namespace ftptext;

namespace {
// Whole seconds as such, anything finer with as many decimals as it needs: "60", "0.3".
std::string secondsText(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (const int rest = ms % 1000) {
        std::string digits = std::to_string(1000 + rest).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// A 1yz reply says the command goes on: its final reply is still to come (RFC 959).
bool isPreliminary(int code) {
    return code >= 100 && code <= 199;
}

void fail(FtpExchange& exchange, const std::string& reason) {
    if (exchange.done) return;
    exchange.done = true;
    exchange.error = reason;
}
} // namespace

FtpReply TNMFTP::Impl::exchange(const std::string& line, const std::string& shown) {
    if (!connected) throw EFTPError(kDisconnected);
    auto e = newExchange(line, shown);
    queue.push_back(e);
    if (!pump()) throw EFTPError(kClosedWhileWaiting);
    return await(std::move(e));
}

std::shared_ptr<FtpExchange> TNMFTP::Impl::newExchange(const std::string& line, const std::string& shown) {
    if (!spare) return std::make_shared<FtpExchange>(line, shown);
    std::shared_ptr<FtpExchange> e = std::move(spare);
    e->line = line;
    e->shown = shown;
    e->done = false;
    e->calledOff = false;
    e->error.clear();
    return e;
}

FtpReply TNMFTP::Impl::await(std::shared_ptr<FtpExchange> e) {
    // The exchange is held here: the client may be gone when the wait returns.
    // The greeting has had its own limit (awaitGreeting).
    const int limit = e->line.empty() ? 0 : q->ReplyTimeOut;
    int left = limit;
    // Once it is over, the line (a login's holds the password) is needed no more. Through
    // the exchange itself: e may have gone to spare by then.
    auto wipeLine = qScopeGuard([exchange = e.get()] {
        if (exchange->done) WipeSecret(exchange->line);
    });
    // A client destroyed meanwhile has failed the exchange on its way out; alive tells
    // whether it is still there to keep the exchange for the next.
    bool alive = e->done || readNow();
    if (!e->done && alive) alive = awaitOnSocket(left);
    if (!e->done && alive) {
        const Wait waited = wait([&e] { return e->done; }, left);
        if (waited == Wait::TimedOut) {
            const std::string text = "No reply to " + e->shown + " within " + std::to_string(limit) + " ms";
            closeConnection(text);
            throw EFTPError(text);
        }
        alive = waited != Wait::Gone;
    }
    if (e->calledOff) throw EAbort(kCalledOff);
    if (!e->error.empty()) throw EFTPError(e->error);
    FtpReply reply = e->reply;
    // Nobody else holds it once its reply has been read past, unless the client went.
    if (alive && e.use_count() == 1) spare = std::move(e);
    return reply;
}

bool TNMFTP::Impl::awaitOnSocket(int& limitMs) {
    if (q->SocketWaitMs <= 0 || !unbuffered() || !connected) return true;
    const int most = limitMs > 0 ? std::min(limitMs, q->SocketWaitMs) : q->SocketWaitMs;
    QElapsedTimer slept;
    slept.start();
    pollfd watched{int(socket->socketDescriptor()), POLLIN, 0};
    // Interrupted by a signal, or nothing within the time: the event loop takes over.
    const bool readable = ::poll(&watched, 1, most) > 0;
    if (limitMs > 0) limitMs = int(std::max<qint64>(1, limitMs - slept.elapsed()));
    return !readable || readNow();
}

FtpReply TNMFTP::Impl::awaitGreeting(const std::shared_ptr<FtpExchange>& greeting, const std::string& host,
                                     int port) {
    const int limit = q->GreetingTimeOut;
    if (wait([&greeting] { return greeting->done; }, limit) == Wait::TimedOut)
        abandon("No greeting from " + host + " port " + std::to_string(port) + " within " +
                secondsText(limit) + " s.");
    return await(greeting);
}

bool TNMFTP::Impl::pump() {
    if (!wire.empty() || queue.empty() || !connected) return true;
    // A handler of what is shown may have sent a command of its own meanwhile.
    if (!showUnread()) return false;
    if (!wire.empty() || queue.empty() || !connected) return true;
    auto next = queue.front();
    queue.pop_front();
    wire.push_back(next);
    next->since.start();
    // Sent before it is echoed: the echo's handler may issue a command of its own, which
    // then queues behind this one instead of waiting for a line never sent.
    send(next->line);
    return status(next->shown, TStatusLines::Source::Sent);
}

void TNMFTP::Impl::startQuit(const std::shared_ptr<FtpExchange>& quit) {
    // Commands still waiting give up; replies already owed are read past, in order.
    failWaiting(kClosedWhileWaiting, true);
    if (wire.empty() && !showUnread()) return;
    wire.push_back(quit);
    quit->since.start();
    send(quit->line);
    status(quit->shown, TStatusLines::Source::Sent);
}

void TNMFTP::Impl::send(const std::string& line) {
    spoken = true;
    // Room for the line end first: growing for it would free a copy of a login's password
    // that no wipe reaches.
    outgoing.reserve(line.size() + 2);
    outgoing.assign(line);
    outgoing += "\r\n";
    // A plain socket with nothing queued hands the line straight to the kernel: Qt's own
    // write path arms and disarms a write notifier for every line, two wake-ups of the
    // event loop per command. What the kernel does not take at once goes Qt's way, and so
    // does everything on an encrypting socket.
    size_t sent = 0;
    if (unbuffered() && (!qtHoldsOutgoing || socket->bytesToWrite() == 0)) {
        qtHoldsOutgoing = false;
        const ssize_t n = ::send(int(socket->socketDescriptor()), outgoing.data(), outgoing.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent = size_t(n);
    }
    if (sent < outgoing.size()) {
        qtHoldsOutgoing = true;
        socket->write(outgoing.data() + sent, qint64(outgoing.size() - sent));
        socket->flush();
    }
    WipeSecret(outgoing);
}

bool TNMFTP::Impl::showUnread() {
    // What the framer holds, and what a buffering socket holds, came before the line about
    // to be sent. A plain socket's data is read as it arrives: asking the kernel again
    // before every line would cost a system call.
    if (framer.pending() > 0 || (!unbuffered() && socket->bytesAvailable() > 0)) {
        QPointer<TNMFTP> alive(q);
        drain(Reads::All);
        if (!alive) return false;
    }
    // A stray line the server never ended is shown as it is, and ends there: the reply to
    // the line about to be sent begins afresh.
    if (const auto partial = framer.takePartial(); partial && !status(*partial)) return false;
    strayReply = framer.replyUnderWay();
    return true;
}

bool TNMFTP::Impl::readNow() {
    if (!unbuffered() || !connected) return true;
    return asSocketSignal([this] { drain(); });
}

void TNMFTP::Impl::drain(Reads reads) {
    // A turn of the event loop stays short enough for the window to paint and take keys
    // meanwhile. (A buffering socket tells only of new data, and holds little: what it
    // holds is read to the end.)
    constexpr qint64 kTurnNs = 8'000'000;
    QElapsedTimer turn;
    turn.start();
    for (bool more = true;;) {
        // Before TLS is up, nothing is read that no one awaits: a server speaking TLS
        // sends nothing in clear after its 234, so what follows it would be forged.
        const bool reading = !wire.empty() || !securing;
        if (reading) {
            // A handler of single lines may wait for a command of its own, and the wait reads
            // on: the lines after its own must still be there for it.
            if (auto lines = framer.next(q->OnStatusLines ? SIZE_MAX : 1)) {
                if (!dispatch(*lines)) return;
                continue;
            }
        }
        // A short read emptied the socket; the notifier tells when more comes.
        if (!more) return;
        // Read in pieces no larger than a line may grow, so a line that never ends is
        // handed on as it arrives instead of piling up; straight into the framer, or,
        // when nothing is read that no one awaits, into a piece thrown away.
        // A socket that closed itself (the server hung up) has nothing more to give; its
        // disconnected() tells the close. Reading it would look like a failure.
        if (!socket->isOpen()) return;
        const std::span<char> into = reading ? framer.room(kReadPiece) : std::span<char>(chunk);
        const qint64 got = socket->read(into.data(), qint64(into.size()));
        if (reading) framer.commit(got > 0 ? size_t(got) : 0);
        if (got < 0 && unbuffered() && connected) return onReadEnded();
        if (got <= 0) return;
        more = got == qint64(into.size()) &&
               (reads == Reads::All || !unbuffered() || turn.nsecsElapsed() < kTurnNs);
    }
}

bool TNMFTP::Impl::dispatch(const FramedLines& lines) {
    std::shared_ptr<FtpExchange> finished;
    bool answered = false; // the reply ends an exchange that still waited for it
    if (lines.completes && quitting) {
        const std::size_t lastStart = lines.ends.size() > 1 ? lines.ends[lines.ends.size() - 2] : 0;
        if (lines.text.substr(lastStart, 3) == "221") goodbyeSeen = true;
    }
    if (lines.completes && strayReply) {
        strayReply = false;
    } else if (lines.completes && !wire.empty() && !isPreliminary(lines.completes->code)) {
        last = *lines.completes;
        finished = wire.front();
        wire.pop_front();
        if (!finished->done) {
            finished->done = true;
            finished->reply = *lines.completes;
            answered = true;
        }
    }
    if (!status(lines)) return false;
    if (!finished) return true;
    if (answered && q->OnReplyDone) {
        QPointer<TNMFTP> alive(q);
        const int ms = int(std::min<qint64>(finished->since.elapsed(), INT_MAX));
        RunGuarded([&] { q->OnReplyDone(lines.completes->code, lines.completes->text, ms); });
        if (!alive) return false;
    }
    if (wire.empty() && securing) framer.clear();
    return pump();
}

void TNMFTP::Impl::failWaiting(const std::string& reason, bool keepSentOnWire) {
    for (auto& e : queue)
        fail(*e, reason);
    queue.clear();
    for (auto& e : wire)
        fail(*e, reason);
    if (keepSentOnWire) return;
    wire.clear();
    framer.clear();
}

void TNMFTP::Impl::closeConnection(const std::string& reason) {
    if (!connected) return;
    connected = false;
    quitting = false;
    failWaiting(socketError.empty() ? reason : socketError, false);
    socket->abort();
    fireDisconnect();
}

void TNMFTP::Impl::onConnected() {
    if (setUp != SetUp::Waiting) return;
    setUp = SetUp::Up;
    connected = true;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Before anything is read: every byte of an implicit TLS connection is TLS.
    if (security == TFtpSecurity::Implicit) startTls();
}

void TNMFTP::Impl::onSocketError(QAbstractSocket::SocketError error) {
    if (setUp == SetUp::Waiting) {
        setUp = SetUp::Failed;
        return;
    }
    // A close by the server is no error: disconnected() follows and says it.
    if (!connected || error == QAbstractSocket::RemoteHostClosedError) return;
    socketError = socket->errorString().toStdString();
    QPointer<TNMFTP> alive(q);
    if (auto handler = q->OnError) RunGuarded([&] { handler(int(error), socketError); });
    if (alive && socket->state() != QAbstractSocket::ConnectedState) closeConnection(socketError);
}

void TNMFTP::Impl::onReadEnded() {
    const QAbstractSocket::SocketError error = socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        closeConnection(kClosedWhileWaiting);
        return;
    }
    onSocketError(error);
}

void TNMFTP::Impl::onRemoteClosed() {
    if (!connected) return;
    // The last lines may still be buffered; they are read before the close is told.
    QPointer<TNMFTP> alive(q);
    drain(Reads::All);
    if (alive) closeConnection(kClosedWhileWaiting);
}
