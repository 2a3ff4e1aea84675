// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's operations: connect-and-log-in, send-command, disconnect.
#include "platform/ftp/NMFTP.h"
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/system/RunGuarded.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>

using namespace ftptext;

namespace {
constexpr int kDefaultTimeOut = 20000;

// The limit of a wait that must end even when TimeOut lifts the limits of set-up.
int boundedTimeOut(int timeOut) {
    return timeOut > 0 ? timeOut : kDefaultTimeOut;
}

bool rejectsLogin(int code) {
    return code >= 401 && code <= 599;
}
bool failsCommand(int code) {
    return code >= 400 && code <= 599;
}
bool failsQuit(int code) {
    return code >= 301 && code <= 599;
}
// A line break inside a line would send the rest as a command of its own, whose reply
// then answers the command after it.
bool holdsLineBreak(const std::string& line) {
    return line.find_first_of("\r\n") != std::string::npos;
}
} // namespace

TNMFTP::Impl::Impl(TNMFTP* owner) : q(owner), self(owner) {
    createSocket();
}

TNMFTP::Impl::~Impl() {
    if (gone) *gone = true;
    if (lookupId >= 0) QHostInfo::abortHostLookup(lookupId);
    // Waiters further down the stack find their exchange failed once they resume.
    for (auto& e : wire)
        if (!e->done) e->done = true, e->error = kClosedWhileWaiting;
    for (auto& e : queue)
        e->done = true, e->error = kClosedWhileWaiting;
    dropSocket();
}

TNMFTP::Impl::Wait TNMFTP::Impl::wait(const std::function<bool()>& done, int timeoutMs) {
    QPointer<TNMFTP> alive(q);
    const unsigned calledOff = callOffs;
    bool expired = false;
    std::optional<QTimer> timer;
    if (timeoutMs > 0) {
        timer.emplace();
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(&*timer, &QTimer::timeout, [&expired] { expired = true; });
        timer->start(timeoutMs);
    }
    // processEvents, not a nested QEventLoop: it returns after every batch of events, and
    // keeps working after the application was told to quit, when exec() would not.
    for (;;) {
        // Qt does not emit readyRead again while a handler of it is on the stack, and that
        // handler may have left lines unread; such a wait reads for itself.
        if (readers > 0) {
            RunGuarded([this] { drain(); });
            if (!alive) return Wait::Gone;
        }
        if (callOffs != calledOff) return Wait::CalledOff;
        if (done()) return Wait::Done;
        if (expired) return Wait::TimedOut;
        // The glib dispatcher holds back events posted before a wait nested in the handler
        // of another posted event, until something new is posted; deliver them first.
        QCoreApplication::sendPostedEvents();
        if (!alive) return Wait::Gone;
        if (callOffs != calledOff) return Wait::CalledOff;
        if (done()) return Wait::Done;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive) return Wait::Gone;
    }
}

void TNMFTP::Impl::callOff() {
    ++callOffs;
    for (auto* exchanges : {&queue, &wire})
        for (auto& e : *exchanges)
            if (!e->done) e->done = true, e->calledOff = true, e->error = kCalledOff;
    queue.clear();
    // Before the connection is up, the wait of the set-up cleans up after itself.
    if (!connected) return;
    QPointer<TNMFTP> alive(q);
    closeConnection(kCalledOff);
    if (alive) status(kDisconnected);
}

bool TNMFTP::Impl::status(std::string_view text) {
    if (!q->OnStatus) return true;
    // The text goes out in a string kept for the purpose, so a line costs no allocation;
    // a report made while a handler runs (a command sent from it) gets a string of its own.
    std::string nested;
    std::string& line = statusDepth == 0 ? statusText : nested;
    line.assign(text);
    ++statusDepth;
    // A flag on the stack, not a QPointer: a line costs no reference count.
    bool destroyed = false;
    bool* const outer = gone;
    gone = &destroyed;
    RunGuarded([&] { q->OnStatus(line); });
    if (destroyed) {
        if (outer) *outer = true;
        return false;
    }
    gone = outer;
    --statusDepth;
    return true;
}

bool TNMFTP::Impl::fireDisconnect() {
    QPointer<TNMFTP> alive(q);
    if (auto handler = q->OnDisconnect) RunGuarded(handler);
    return !alive.isNull();
}

TNMFTP::TNMFTP(QObject* owner) : QObject(owner), d(std::make_unique<Impl>(this)) {}

TNMFTP::~TNMFTP() = default;

bool TNMFTP::Connected() const {
    return d->connected;
}

bool TNMFTP::Busy() const {
    return d->connecting || d->quitting || !d->wire.empty() || !d->queue.empty();
}

int TNMFTP::ReplyNumber() const {
    return d->last.code;
}

std::string TNMFTP::ReplyText() const {
    return d->last.text;
}

void TNMFTP::Connect() {
    if (d->connected || d->connecting) return;
    // Read once, here: whatever the settings become while the login waits (another site
    // picked meanwhile), the login goes on with the site it started with, and its
    // certificate is checked against that site's pin.
    const std::string host = Host;
    const int port = Port;
    const std::string user = "USER " + UserID;
    const std::string pass = "PASS " + Password;
    const TFtpSecurity security = Security;
    if (holdsLineBreak(user) || holdsLineBreak(pass)) throw EFTPError(kLineBreakInLogin);
    QPointer<TNMFTP> alive(this);
    d->connecting = true;
    d->verify = OnVerifyCertificate;
    auto done = qScopeGuard([&] {
        if (alive) d->connecting = false;
    });
    const QHostAddress address = d->resolve(host, TimeOut);
    d->useSocketFor(security, host);
    const auto greetingExchange = d->open(address, port, TimeOut);
    if (security == TFtpSecurity::Implicit) d->secure(TimeOut);
    const FtpReply greeting = d->awaitGreeting(greetingExchange, host, port, boundedTimeOut(TimeOut));
    // A server that is going away says so in its greeting; logging in would be in vain.
    if (ReplyFramer::isClosingCode(greeting.code)) RejectLogin(greeting.text);
    if (security != TFtpSecurity::None) SecureLogin(security);
    FtpReply reply = d->exchange(user, user);
    if (rejectsLogin(reply.code)) RejectLogin(reply.text);
    if (reply.code == 331) {
        reply = d->exchange(pass, "PASS ");
        if (rejectsLogin(reply.code)) RejectLogin(reply.text);
    }
    d->connecting = false;
    if (auto handler = OnConnect) handler();
}

void TNMFTP::SecureLogin(TFtpSecurity security) {
    if (security == TFtpSecurity::Explicit) {
        const FtpReply auth = d->exchange("AUTH TLS", "AUTH TLS");
        // Anything else, even a claim that the user is logged in already, leaves the
        // connection plain, and a TLS site never logs in plain.
        if (auth.code != 234) RejectLogin(auth.text);
        d->secure(TimeOut);
    }
    for (const char* line : {"PBSZ 0", "PROT P"}) {
        const FtpReply reply = d->exchange(line, line);
        if (rejectsLogin(reply.code)) RejectLogin(reply.text);
    }
}

void TNMFTP::RejectLogin(const std::string& text) {
    QPointer<TNMFTP> alive(this);
    try {
        Logoff();
    } catch (const EFTPError&) {
        // The rejection is what the user needs to read, not the goodbye that followed it.
    }
    if (alive) d->status(kDisconnected);
    throw EFTPError(text);
}

void TNMFTP::DoCommand(const std::string& line, const std::string& shown) {
    if (!d->connected || d->quitting) throw EFTPError(kNotConnected);
    if (d->securing) throw EFTPError(kNotSecuredYet);
    if (holdsLineBreak(line)) throw EFTPError(kLineBreakInCommand);
    QPointer<TNMFTP> alive(this);
    const FtpReply reply = d->exchange(line, shown.empty() ? line : shown);
    if (!failsCommand(reply.code)) return;
    bool handled = false;
    if (alive) {
        if (auto handler = OnFailure) handler(handled, TransactionCommand);
    }
    if (!handled) throw EFTPError(reply.text);
}

void TNMFTP::Disconnect() {
    if (Busy()) {
        // Something waits (a login, a reply, the goodbye): the user is not kept waiting
        // for a server that may never answer.
        d->callOff();
        return;
    }
    Logoff();
}

void TNMFTP::Logoff() {
    if (!d->connected) return;
    QPointer<TNMFTP> alive(this);
    d->quitting = true;
    d->quitDeadline = QDeadlineTimer(boundedTimeOut(TimeOut));
    auto quit = std::make_shared<FtpExchange>("QUIT", "QUIT");
    d->startQuit(quit);
    if (!alive) return;
    const int left = int(std::max<qint64>(1, d->quitDeadline.remainingTime()));
    if (d->wait([quit] { return quit->done; }, left) == Impl::Wait::Gone) return;
    if (quit->calledOff) throw EAbort(kCalledOff);
    if (!d->closeTls()) return;
    d->closeConnection(kClosedWhileWaiting);
    // Only a reply read off the wire can fail the logoff; silence, a close or a logoff
    // called off just ends it.
    if (quit->error.empty() && failsQuit(quit->reply.code)) throw EFTPError(quit->reply.text);
}
