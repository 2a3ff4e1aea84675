// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's connection set-up: the socket, host lookup and connecting, each bounded by
// TimeOut.
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/system/RunGuarded.h"

#include <QHostInfo>
#include <QSslSocket>
#include <QTcpSocket>

using namespace ftptext;

namespace {
// Enough for several full-size lines; beyond it the kernel holds the data back.
constexpr qint64 kReadBuffer = 4 * qint64(ReplyFramer::kMaxLine);

std::optional<QHostAddress> preferredAddress(const QList<QHostAddress>& addresses) {
    for (const auto& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol) return a;
    if (addresses.isEmpty()) return std::nullopt;
    return addresses.first();
}
} // namespace

void TNMFTP::Impl::createSocket(bool encrypting) {
    tls = encrypting;
    qtHoldsOutgoing = false;
    socket.reset(tls ? new QSslSocket : new QTcpSocket);
    // The encrypting socket's buffer; the plain one reads unbuffered (unbuffered()).
    socket->setReadBufferSize(kReadBuffer);
    // Qt does not emit readyRead again while a handler of it is on the stack; waits nested
    // in one read for themselves (see wait()).
    QObject::connect(socket.get(), &QIODevice::readyRead, q, [this] {
        asSocketSignal([this] {
            QPointer<TNMFTP> alive(q);
            ++readers;
            drain();
            if (alive) --readers;
        });
    });
    QObject::connect(socket.get(), &QAbstractSocket::connected, q,
                     [this] { asSocketSignal([this] { onConnected(); }); });
    QObject::connect(
        socket.get(), &QAbstractSocket::errorOccurred, q,
        [this](QAbstractSocket::SocketError e) { asSocketSignal([this, e] { onSocketError(e); }); });
    QObject::connect(socket.get(), &QAbstractSocket::disconnected, q,
                     [this] { asSocketSignal([this] { onRemoteClosed(); }); });
    if (tls) wireTls(tlsSocket());
}

void TNMFTP::Impl::dropSocket() {
    socket->disconnect();
    socket->abort();
    // Deleting the socket inside one of its own signals would pull it from under Qt.
    if (socketSignals > 0) socket.release()->deleteLater();
}

QHostAddress TNMFTP::Impl::resolve(const std::string& host, int timeoutMs) {
    if (host.empty()) throw EFTPError(kNullRemoteAddress);
    const QString name = QString::fromLatin1(host.data(), qsizetype(host.size()));
    QHostAddress dotted;
    if (dotted.setAddress(name)) return dotted;
    lookupDone = false;
    lookedUp.reset();
    lookupId = QHostInfo::lookupHost(name, q, [this](const QHostInfo& info) {
        if (info.lookupId() != lookupId) return;
        lookedUp = info.error() == QHostInfo::NoError ? preferredAddress(info.addresses()) : std::nullopt;
        lookupDone = true;
    });
    const Wait waited = wait([this] { return lookupDone; }, timeoutMs);
    if (waited == Wait::Gone) throw EFTPError(kDisconnected);
    const int id = lookupId;
    lookupId = -1;
    if (waited != Wait::Done) QHostInfo::abortHostLookup(id);
    if (waited == Wait::CalledOff) throw EAbort(kCalledOff);
    if (waited == Wait::TimedOut) throw EFTPError(kHostLookupTimedOut);
    if (!lookedUp) throw EFTPError(kNullRemoteAddress);
    return *lookedUp;
}

std::shared_ptr<FtpExchange> TNMFTP::Impl::open(const QHostAddress& address, int port, int timeoutMs) {
    if (port < 1 || port > 65535) throw EFTPError(kConnectionFailed);
    socket->abort();
    framer.clear();
    queue.clear();
    socketError.clear();
    spoken = false;
    // The greeting is read like any reply, so it waits on the wire from the start.
    auto greeting = std::make_shared<FtpExchange>();
    greeting->since.start();
    wire.assign(1, greeting);
    setUp = SetUp::Waiting;
    const QIODevice::OpenMode mode =
        unbuffered() ? QIODevice::ReadWrite | QIODevice::Unbuffered : QIODevice::ReadWrite;
    socket->connectToHost(address, quint16(port), mode);
    const Wait waited = wait([this] { return setUp != SetUp::Waiting; }, timeoutMs);
    if (waited == Wait::Gone) throw EFTPError(kDisconnected);
    const bool up = setUp == SetUp::Up && waited != Wait::CalledOff;
    setUp = SetUp::Idle;
    if (up) return greeting;
    wire.clear();
    socket->abort();
    if (waited == Wait::CalledOff) throw EAbort(kCalledOff);
    throw EFTPError(waited == Wait::TimedOut ? kConnectionTimedOut : kConnectionFailed);
}
