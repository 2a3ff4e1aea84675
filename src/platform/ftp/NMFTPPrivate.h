// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The inner working of TNMFTP: the socket, the reader, and the exchanges in wire order.
// Reading is event driven: received bytes complete the exchange at the head of the wire
// and send the next one waiting, whoever is waiting on the stack, so nested waits never
// block one another.
#include "platform/ftp/NMFTP.h"
#include "platform/ftp/ReplyFramer.h"
#include "platform/system/RunGuarded.h"

#include <QAbstractSocket>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslError>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QHostInfo;
class QSslSocket;
class QTcpSocket;

namespace ftptext {
inline const char* const kNullRemoteAddress = "Null Remote Address";
inline const char* const kHostLookupTimedOut = "Host Lookup Timed Out";
inline const char* const kConnectionFailed = "Connection Failed";
inline const char* const kConnectionTimedOut = "Connection Timed out";
inline const char* const kDisconnected = "Disconnected";
inline const char* const kClosedWhileWaiting = "Connection closed while waiting for the reply";
inline const char* const kNotConnected = "Not connected";
inline const char* const kNotSecuredYet = "Connection not secured yet";
inline const char* const kLineBreakInLogin = "Line break in the login name or password";
inline const char* const kLineBreakInCommand = "Line break in the command";
inline const char* const kCalledOff = "Called off by a logoff";
} // namespace ftptext

// One command and its reply.
struct FtpExchange {
    explicit FtpExchange(std::string l = {}, std::string s = {}) : line(std::move(l)), shown(std::move(s)) {}
    std::string line;  // sent with CR LF; empty for the greeting, which is only read
    std::string shown; // its status text
    bool done = false;
    FtpReply reply;
    std::string error;      // why it ended without a reply
    bool calledOff = false; // ended by a logoff while it waited
    QElapsedTimer since;    // from the moment it was sent (the greeting: connected)
};

// What a wait waits for, held by reference: passing a lambda costs no allocation, as a
// std::function holding one that captures a shared pointer would on every wait.
class WaitCondition {
public:
    template <class F>
    WaitCondition(const F& f) // NOLINT: converts like a std::function
        : object_(&f), test_([](const void* o) { return bool((*static_cast<const F*>(o))()); }) {}
    bool operator()() const { return test_(object_); }

private:
    const void* object_;
    bool (*test_)(const void*);
};

struct TNMFTP::Impl {
    explicit Impl(TNMFTP* owner);
    ~Impl();

    enum class Wait { Done, TimedOut, Gone, CalledOff };
    // Processes events until done() holds, the time runs out (timeoutMs > 0), a logoff
    // calls the waits under way off, or the client is destroyed; after Gone nothing of
    // the client may be touched.
    Wait wait(WaitCondition done, int timeoutMs);
    // Makes sure the event loop wakes by deadline: its firing is all a wait needs.
    void wakeBy(const QDeadlineTimer& deadline);
    // Ends every wait under way at once: exchanges fail with calledOff set, an open
    // connection is dropped (OnDisconnect fires, "Disconnected" is reported).
    void callOff();
    // The exchanges under way and waiting fail with calledOff set; the connection stays.
    void callOffWaits();
    // Whether a logoff that finds an exchange waiting says goodbye first: something was
    // sent on the connection, which is neither closing nor being secured.
    bool canSayGoodbye() const;
    // Calls the waits off, sends QUIT ahead of any reply still owed and closes once the
    // server has answered it, closed, or GoodbyeTimeOut has passed. Returns the QUIT
    // exchange, or nothing when the client went meanwhile.
    std::shared_ptr<FtpExchange> sayGoodbye();
    // Sends QUIT behind whatever the wire still owes, to be answered within limitMs.
    // Returns its exchange, or nothing when a handler destroyed the client meanwhile.
    std::shared_ptr<FtpExchange> sendQuit(int limitMs);

    // Events; each returns false when the handler destroyed the client.
    bool status(std::string_view text, TStatusLines::Source source = TStatusLines::Source::Notice);
    bool status(const FramedLines& lines);
    template <class Call> bool report(Call call);
    bool fireDisconnect();

    // Connection set-up (NMFTPSetup.cpp).
    QHostAddress resolve(const std::string& host, int timeoutMs);
    std::shared_ptr<FtpExchange> open(const QHostAddress& address, int port, int timeoutMs);
    void createSocket(bool encrypting = false);
    // The plain socket reads straight from the kernel into chunk: no read buffer in Qt,
    // so no ioctl to size one before every read.
    bool unbuffered() const { return !tls; }
    // Closes and releases the socket, silently; later while one of its signals runs.
    void dropSocket();

    // The wire (NMFTPWire.cpp).
    FtpReply exchange(const std::string& line, const std::string& shown);
    FtpReply await(std::shared_ptr<FtpExchange> exchange);
    // Sleeps on the plain socket for SocketWaitMs at most, within limitMs (0: none), and
    // reads what came; limitMs is left with what remains of it. False when the client went.
    bool awaitOnSocket(int& limitMs);
    // The greeting, within timeoutMs; a server that stays silent is left, closed.
    FtpReply awaitGreeting(const std::shared_ptr<FtpExchange>& greeting, const std::string& host, int port);
    void startQuit(const std::shared_ptr<FtpExchange>& quit);
    bool pump();
    std::shared_ptr<FtpExchange> newExchange(const std::string& line, const std::string& shown);
    void send(const std::string& line);
    // Reads what has arrived, outside the socket's signal: a reply that is there by the
    // time its line is out needs no turn of the event loop. False when the client went.
    bool readNow();
    // Runs f as a signal of the socket runs: a handler that drops the socket meanwhile
    // leaves it alive until f is done with it. False when the client went.
    template <class F> bool asSocketSignal(F&& f) {
        QPointer<TNMFTP> alive(q);
        ++socketSignals;
        RunGuarded(std::forward<F>(f));
        if (!alive) return false;
        --socketSignals;
        return true;
    }
    // Tells what came while nothing was awaited before a line is sent, so none of it is
    // taken for that line's reply; false when a handler destroyed the client.
    bool showUnread();
    // Reads what has arrived and hands it on; a turn's worth unless all is asked for, so a
    // reply that streams in lets the window paint and take keys between turns (the
    // socket tells again of what is left).
    enum class Reads { Turn, All };
    void drain(Reads reads = Reads::Turn);
    // The plain socket's read found the connection ended (Qt says nothing else of it).
    void onReadEnded();
    bool dispatch(const FramedLines& lines);
    void failWaiting(const std::string& reason, bool keepSentOnWire);
    void closeConnection(const std::string& reason);
    void onConnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onRemoteClosed();

    // TLS (NMFTPTls.cpp).
    QSslSocket* tlsSocket() const; // nullptr for a plain connection
    // The socket the mode needs, before a connect; host is what the certificate must name.
    void useSocketFor(TFtpSecurity mode, const std::string& host);
    void wireTls(QSslSocket* ssl);
    void startTls();
    // Completes the handshake (explicit: starts it, after the 234), asking about a
    // certificate with errors; raises and closes on failure.
    void secure(int timeoutMs);
    bool trusted(QSslSocket* ssl);
    // The certificates the server showed, its own first, with the authorities the checks named.
    QList<QSslCertificate> shownChain(QSslSocket* ssl) const;
    // Closes at once, reports "Disconnected" and fails with text.
    [[noreturn]] void abandon(const std::string& text);
    // Sends close_notify and waits, within the QUIT deadline, for the socket to close;
    // false when the client went meanwhile.
    bool closeTls();

    TNMFTP* q;
    QPointer<TNMFTP> self;
    std::unique_ptr<QTcpSocket> socket;
    bool tls = false;      // socket is a QSslSocket
    int socketSignals = 0; // depth of socket signal handlers on the stack
    int readers = 0;       // readyRead handlers on the stack, which keep Qt from emitting it again
    ReplyFramer framer;
    std::string statusText; // the text handed to OnStatus, reused line after line
    int statusDepth = 0;    // OnStatus handlers on the stack
    // Set by the destructor: the innermost OnStatus call under way learns that its handler
    // destroyed the client, and tells the one it runs inside.
    bool* gone = nullptr;
    static constexpr std::size_t kReadPiece = ReplyFramer::kMaxLine;
    // What is read before TLS is up and no one awaits: thrown away.
    std::vector<char> chunk = std::vector<char>(kReadPiece);
    // Sent and awaiting their reply, oldest first. An exchange whose waiter gave up stays
    // until its reply has been read past.
    std::deque<std::shared_ptr<FtpExchange>> wire;
    std::deque<std::shared_ptr<FtpExchange>> queue; // waiting their turn
    // The last exchange's, once nobody holds it: the next command reuses it and its strings.
    std::shared_ptr<FtpExchange> spare;
    std::string outgoing; // the line being sent, with its CR LF
    // Qt was handed the rest of a line the kernel did not take at once: what follows
    // waits its turn behind it. Until then no line asks Qt.
    bool qtHoldsOutgoing = false;
    FtpReply last;
    // Wakes the innermost wait with a limit; armed for wakeAt. One for the client, not one
    // a wait: setting a timer up for every reply would cost more than the reply.
    QTimer wake;
    QDeadlineTimer wakeAt;
    // A reply that began before the line at the head of the wire was sent: it answers
    // nobody.
    bool strayReply = false;

    bool connected = false;
    bool connecting = false;  // inside Connect
    unsigned callOffs = 0;    // how many times waits were called off; a wait notes its start
    bool quitting = false;    // QUIT sent, connection about to close
    bool spoken = false;      // something was sent on this connection
    bool goodbyeSeen = false; // while quitting: a reply ended with a line beginning "221"
    QDeadlineTimer quitDeadline;
    enum class SetUp { Idle, Waiting, Up, Failed } setUp = SetUp::Idle;
    std::string socketError; // text of a socket error that ended the connection
    int lookupId = -1;
    std::optional<QHostAddress> lookedUp;
    bool lookupDone = false;

    TFtpSecurity security = TFtpSecurity::None; // of the connection under way
    std::string tlsHost;
    bool securing = false;  // TLS not up yet: commands are refused
    bool tlsPaused = false; // the handshake waits for the certificate question
    QList<QSslError> tlsErrors;
    // The certificate question of the login under way, as it was when the login started.
    std::function<bool(const QSslCertificate&, const QList<QSslError>&)> verify;
};
