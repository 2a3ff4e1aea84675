// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's wire: exchanges in order, the event-driven reader, and closing.
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/system/RunGuarded.h"

#include <QTcpSocket>
#include <sys/socket.h>

using namespace ftptext;

namespace {
void fail(FtpExchange& exchange, const std::string& reason) {
    if (exchange.done) return;
    exchange.done = true;
    exchange.error = reason;
}
} // namespace

FtpReply TNMFTP::Impl::exchange(const std::string& line, const std::string& shown) {
    if (!connected) throw EFTPError(kDisconnected);
    auto e = std::make_shared<FtpExchange>(line, shown);
    queue.push_back(e);
    if (!pump()) throw EFTPError(kClosedWhileWaiting);
    return await(e);
}

FtpReply TNMFTP::Impl::await(std::shared_ptr<FtpExchange> e) {
    // The exchange is held here: the client may be gone when the wait returns.
    // The greeting has had its own limit (awaitGreeting).
    const int limit = e->line.empty() ? 0 : q->ReplyTimeOut;
    if (wait([e] { return e->done; }, limit) == Wait::TimedOut) {
        const std::string text = "No reply to " + e->shown + " within " + std::to_string(limit) + " ms";
        closeConnection(text);
        throw EFTPError(text);
    }
    if (e->calledOff) throw EAbort(kCalledOff);
    if (!e->error.empty()) throw EFTPError(e->error);
    return e->reply;
}

FtpReply TNMFTP::Impl::awaitGreeting(const std::shared_ptr<FtpExchange>& greeting, const std::string& host,
                                     int port, int timeoutMs) {
    if (wait([greeting] { return greeting->done; }, timeoutMs) == Wait::TimedOut)
        abandon("No greeting from " + host + " port " + std::to_string(port) + " within " +
                std::to_string(timeoutMs) + " ms");
    return await(greeting);
}

bool TNMFTP::Impl::pump() {
    if (!wire.empty() || queue.empty() || !connected) return true;
    auto next = queue.front();
    queue.pop_front();
    wire.push_back(next);
    framer.clear();
    discardUnread();
    // Sent before it is echoed: the echo's handler may issue a command of its own, which
    // then queues behind this one instead of waiting for a line never sent.
    send(next->line);
    return status(next->shown);
}

void TNMFTP::Impl::startQuit(const std::shared_ptr<FtpExchange>& quit) {
    // Commands still waiting give up; replies already owed are read past, in order.
    failWaiting(kClosedWhileWaiting, true);
    if (wire.empty()) {
        framer.clear();
        discardUnread();
    }
    wire.push_back(quit);
    send(quit->line);
    status(quit->shown);
}

void TNMFTP::Impl::send(const std::string& line) {
    QByteArray bytes(line.data(), qsizetype(line.size()));
    bytes += "\r\n";
    // A plain socket with nothing queued hands the line straight to the kernel: Qt's own
    // write path arms and disarms a write notifier for every line, two wake-ups of the
    // event loop per command. What the kernel does not take at once goes Qt's way, and so
    // does everything on an encrypting socket.
    qint64 sent = 0;
    if (socket->metaObject() == &QTcpSocket::staticMetaObject && socket->bytesToWrite() == 0) {
        const ssize_t n = ::send(int(socket->socketDescriptor()), bytes.constData(), size_t(bytes.size()),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) sent = n;
    }
    if (sent == bytes.size()) return;
    socket->write(bytes.constData() + sent, bytes.size() - sent);
    socket->flush();
}

void TNMFTP::Impl::discardUnread() {
    socket->skip(socket->bytesAvailable());
}

void TNMFTP::Impl::drain() {
    for (bool more = true;;) {
        if (!wire.empty()) {
            if (auto line = framer.next()) {
                if (!dispatch(std::move(*line))) return;
                continue;
            }
        }
        // A short read emptied the socket; the notifier tells when more comes.
        if (!more) return;
        // Read in pieces no larger than a line may grow, so a line that never ends is
        // handed on as it arrives instead of piling up.
        // The piece is copied into the framer before any handler runs, so a nested drain
        // may reuse the buffer.
        const qint64 got = socket->read(chunk.data(), qint64(chunk.size()));
        if (got <= 0) return;
        if (!wire.empty()) framer.feed(std::string_view(chunk.data(), size_t(got)));
        more = got == qint64(chunk.size());
    }
}

bool TNMFTP::Impl::dispatch(FramedLine line) {
    std::shared_ptr<FtpExchange> finished;
    std::string kept; // the text, when the framer is cleared before it is reported
    if (line.completes) {
        last = *line.completes;
        finished = wire.front();
        wire.pop_front();
        if (!finished->done) {
            finished->done = true;
            finished->reply = *line.completes;
        }
        // What follows a reply nobody waits for is unread data.
        if (wire.empty()) {
            kept = line.text;
            line.text = kept;
            framer.clear();
        }
    }
    if (!status(line.text)) return false;
    return !finished || pump();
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

void TNMFTP::Impl::onRemoteClosed() {
    if (!connected) return;
    // The last lines may still be buffered; they are read before the close is told.
    QPointer<TNMFTP> alive(q);
    drain();
    if (alive) closeConnection(kClosedWhileWaiting);
}
