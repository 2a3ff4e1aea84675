// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's TLS: the handshake on the control connection, the certificate question, and
// the clean close at logoff.
#include "platform/ftp/CertificateStrength.h"
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/ftp/TlsFailure.h"

#include <QSslSocket>
#include <algorithm>

using namespace ftptext;

namespace {
const char* const kCertificateNotTrusted = "Certificate not trusted";
const char* const kHandshakeTimedOut = "TLS handshake timed out";
} // namespace

QList<QSslCertificate> TNMFTP::Impl::shownChain(QSslSocket* ssl) const {
    // The server may send its certificate alone; the checks name the authorities they
    // looked at in their errors.
    QList<QSslCertificate> chain = ssl->peerCertificateChain();
    for (const QSslError& error : tlsErrors)
        if (!error.certificate().isNull() && !chain.contains(error.certificate()))
            chain << error.certificate();
    return chain;
}

QSslSocket* TNMFTP::Impl::tlsSocket() const {
    return qobject_cast<QSslSocket*>(socket.get());
}

void TNMFTP::Impl::useSocketFor(TFtpSecurity mode, const std::string& host) {
    security = mode;
    tlsHost = host;
    securing = mode != TFtpSecurity::None;
    const bool encrypting = mode != TFtpSecurity::None;
    if (tls == encrypting) return;
    dropSocket();
    createSocket(encrypting);
}

void TNMFTP::Impl::wireTls(QSslSocket* ssl) {
    // Paused, the handshake waits for the certificate question to be answered outside
    // the socket's own signal, so a modal dialog can ask it.
    ssl->setPauseMode(QAbstractSocket::PauseOnSslErrors);
    QObject::connect(ssl, &QSslSocket::sslErrors, q, [this](const QList<QSslError>& errors) {
        tlsErrors = errors;
        tlsPaused = true;
    });
}

void TNMFTP::Impl::startTls() {
    QSslSocket* ssl = tlsSocket();
    // The certificate must name the host as the user gave it, not the address it resolved to.
    ssl->setPeerVerifyName(QString::fromLatin1(tlsHost.data(), qsizetype(tlsHost.size())));
    tlsPaused = false;
    tlsErrors.clear();
    // Qt keeps the errors ignored at the last handshake; each one is asked about afresh.
    ssl->ignoreSslErrors(QList<QSslError>());
    ssl->startClientEncryption();
}

void TNMFTP::Impl::secure(int timeoutMs) {
    QSslSocket* ssl = tlsSocket();
    if (security == TFtpSecurity::Explicit) {
        // Whatever came after the 234 was sent before the server could speak TLS: a
        // reply read from it later would be forged, so it is thrown away unread.
        framer.clear();
        socket->skip(socket->bytesAvailable());
        startTls();
    }
    for (;;) {
        const Wait waited = wait(
            [this, ssl] { return ssl->isEncrypted() || tlsPaused || !connected || !socketError.empty(); },
            timeoutMs);
        if (waited == Wait::Gone) throw EFTPError(kDisconnected);
        if (waited == Wait::CalledOff) throw EAbort(kCalledOff);
        if (waited == Wait::TimedOut) abandon(kHandshakeTimedOut);
        if (!connected || !socketError.empty())
            abandon(socketError.empty() ? kDisconnected : TlsFailureText(socketError));
        // Refused before anyone is asked, and whatever the trust store says.
        if (const auto weakness = CertificateWeakness(shownChain(ssl))) abandon(*weakness);
        if (ssl->isEncrypted()) break;
        if (!trusted(ssl)) abandon(kCertificateNotTrusted);
        tlsPaused = false;
        // The server may have gone while the question was open; the wait tells.
        if (!connected) continue;
        // Exactly the errors the user accepted, for this certificate; no others.
        ssl->ignoreSslErrors(tlsErrors);
        ssl->resume();
    }
    securing = false;
}

bool TNMFTP::Impl::trusted(QSslSocket* ssl) {
    const auto handler = verify;
    if (!handler) return false;
    QPointer<TNMFTP> alive(q);
    bool accepted = false;
    try {
        accepted = handler(ssl->peerCertificate(), tlsErrors);
    } catch (...) {
        if (alive) closeConnection(kCertificateNotTrusted);
        throw;
    }
    if (!alive) throw EFTPError(kDisconnected);
    return accepted;
}

void TNMFTP::Impl::abandon(const std::string& text) {
    QPointer<TNMFTP> alive(q);
    closeConnection(text);
    if (alive) status(kDisconnected);
    throw EFTPError(text);
}

bool TNMFTP::Impl::closeTls() {
    QSslSocket* ssl = tlsSocket();
    if (!ssl || !ssl->isEncrypted() || ssl->state() != QAbstractSocket::ConnectedState) return true;
    // close_notify first, so the server can tell a logoff from a cut connection.
    ssl->disconnectFromHost();
    const int left = int(std::max<qint64>(1, quitDeadline.remainingTime()));
    const QPointer<QSslSocket> closing(ssl);
    const auto closed = [this, closing] {
        return !connected || !closing || closing->state() == QAbstractSocket::UnconnectedState;
    };
    return wait(closed, left) != Wait::Gone;
}
