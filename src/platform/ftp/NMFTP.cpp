// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's operations: connect-and-log-in, send-command, disconnect.
#include "platform/ftp/NMFTP.h"
#include "platform/ftp/NMFTPPrivate.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/SecretMemory.h"

#include <QCoreApplication>
#include <QHostInfo>
#include <QScopeGuard>
#include <QTcpSocket>
#include <algorithm>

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
// Only a reply read off the wire can fail a logoff; silence, a close or a logoff called
// off just ends it.
bool refusesQuit(const FtpExchange& quit) {
    return quit.error.empty() && quit.reply.code >= 301 && quit.reply.code <= 599;
}
// A line break inside a line would send the rest as a command of its own, whose reply
// then answers the command after it.
bool holdsLineBreak(const std::string& line) {
    return line.find_first_of("\r\n") != std::string::npos;
}
} // namespace

TNMFTP::Impl::Impl(TNMFTP* owner) : q(owner), self(owner) {
    wake.setSingleShot(true);
    wake.setTimerType(Qt::PreciseTimer);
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

TNMFTP::Impl::Wait TNMFTP::Impl::wait(WaitCondition done, int timeoutMs) {
    QPointer<TNMFTP> alive(q);
    const unsigned calledOff = callOffs;
    const QDeadlineTimer deadline =
        timeoutMs > 0 ? QDeadlineTimer(timeoutMs, Qt::PreciseTimer) : QDeadlineTimer(QDeadlineTimer::Forever);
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
        if (deadline.hasExpired()) return Wait::TimedOut;
        // The glib dispatcher holds back events posted before a wait nested in the handler
        // of another posted event, until something new is posted; deliver them first.
        QCoreApplication::sendPostedEvents();
        if (!alive) return Wait::Gone;
        if (callOffs != calledOff) return Wait::CalledOff;
        if (done()) return Wait::Done;
        if (timeoutMs > 0) wakeBy(deadline);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!alive) return Wait::Gone;
    }
}

void TNMFTP::Impl::wakeBy(const QDeadlineTimer& deadline) {
    // Armed already for this moment or an earlier one: a wait that wakes early looks at
    // its own deadline and sleeps again. So the clock is set anew only when a nearer
    // deadline comes, not for every reply.
    if (wake.isActive() && wakeAt <= deadline) return;
    wakeAt = deadline;
    wake.start(int(std::max<qint64>(0, deadline.remainingTime())));
}

void TNMFTP::Impl::callOffWaits() {
    ++callOffs;
    for (auto* exchanges : {&queue, &wire})
        for (auto& e : *exchanges)
            if (!e->done) e->done = true, e->calledOff = true, e->error = kCalledOff;
    queue.clear();
}

void TNMFTP::Impl::callOff() {
    callOffWaits();
    // Before the connection is up, the wait of the set-up cleans up after itself.
    if (!connected) return;
    QPointer<TNMFTP> alive(q);
    closeConnection(kCalledOff);
    if (alive) status(kDisconnected);
}

// Runs a status handler. A single text goes out in a buffer kept for the purpose, so it
// costs no allocation; a report made while a handler runs (a command sent from it) gets
// a buffer of its own. call(text) makes the call on it.
template <class Call> bool TNMFTP::Impl::report(Call call) {
    std::string nestedText;
    const bool outermost = statusDepth == 0;
    ++statusDepth;
    // A flag on the stack, not a QPointer: a line costs no reference count.
    bool destroyed = false;
    bool* const outer = gone;
    gone = &destroyed;
    RunGuarded([&] { call(outermost ? statusText : nestedText); });
    if (destroyed) {
        if (outer) *outer = true;
        return false;
    }
    gone = outer;
    --statusDepth;
    return true;
}

bool TNMFTP::Impl::status(std::string_view text, TStatusLines::Source source) {
    if (q->OnStatusLines) {
        return report([&](std::string& held) {
            held.assign(text);
            q->OnStatusLines(TStatusLines(held, source));
        });
    }
    if (!q->OnStatus) return true;
    return report([&](std::string& held) {
        held.assign(text);
        q->OnStatus(held);
    });
}

bool TNMFTP::Impl::status(const FramedLines& lines) {
    if (q->OnStatusLines) {
        // The handler may read on (a nested wait): the framer keeps these bytes in place.
        framer.hold();
        const bool alive = report([&](std::string&) {
            q->OnStatusLines(TStatusLines(lines.text, lines.ends, lines.joins, lines.piece));
        });
        if (alive) framer.release();
        return alive;
    }
    const TStatusLines each(lines.text, lines.ends, lines.joins, lines.piece);
    for (std::size_t i = 0; i < each.size(); ++i)
        if (!status(each[i], TStatusLines::Source::Received)) return false;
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
    // Made in room of its own size: a string that grows leaves the bytes it had behind.
    std::string pass;
    pass.reserve(5 + Password.size());
    pass.append("PASS ").append(Password.view());
    auto wipePass = qScopeGuard([&] { WipeSecret(pass); });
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
    const FtpReply greeting = d->awaitGreeting(greetingExchange, host, port);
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
    if (!Busy()) {
        Logoff();
    } else if (d->canSayGoodbye()) {
        // A reply is owed: the server still hears the goodbye, so it logs a logout, not a
        // dropped connection, but the user waits a short while at most.
        const auto quit = d->sayGoodbye();
        if (quit && refusesQuit(*quit)) throw EFTPError(quit->reply.text);
    } else {
        // Lookup, set-up, the greeting or the goodbye itself waits: there is nobody to
        // say goodbye to yet, or it was said already.
        d->callOff();
    }
}

bool TNMFTP::Impl::canSayGoodbye() const {
    return connected && spoken && !quitting && !securing;
}

std::shared_ptr<FtpExchange> TNMFTP::Impl::sendQuit(int limitMs) {
    QPointer<TNMFTP> alive(q);
    quitting = true;
    goodbyeSeen = false;
    quitDeadline = QDeadlineTimer(limitMs);
    auto quit = std::make_shared<FtpExchange>("QUIT", "QUIT");
    startQuit(quit);
    return alive ? quit : nullptr;
}

std::shared_ptr<FtpExchange> TNMFTP::Impl::sayGoodbye() {
    callOffWaits();
    // The exchanges called off stay on the wire, so the replies still owed to them are
    // read past and the one to QUIT is known as such.
    const int limit = std::max(1, q->GoodbyeTimeOut);
    const auto quit = sendQuit(limit);
    if (!quit) return nullptr;
    const auto ended = [this, quit] { return !connected || quit->done || goodbyeSeen; };
    if (wait(ended, limit) == Wait::Gone || !closeTls()) return nullptr;
    closeConnection(kCalledOff);
    return quit;
}

void TNMFTP::Logoff() {
    if (!d->connected) return;
    const auto quit = d->sendQuit(boundedTimeOut(TimeOut));
    if (!quit) return;
    const int left = int(std::max<qint64>(1, d->quitDeadline.remainingTime()));
    if (d->wait([quit] { return quit->done; }, left) == Impl::Wait::Gone) return;
    if (quit->calledOff) throw EAbort(kCalledOff);
    if (!d->closeTls()) return;
    d->closeConnection(kClosedWhileWaiting);
    if (refusesQuit(*quit)) throw EFTPError(quit->reply.text);
}
