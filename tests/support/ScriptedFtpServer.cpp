// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptedFtpServer.h"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <stdexcept>

// Plays the server's side of FTP control connections on the test's event loop. After the greeting,
// read cuts the input into lines, answerNext takes one, replyTo picks its reply, and transmit and
// sendBytes put it on the wire before answerNext is called again. The answering flag keeps this in
// step: while a reply is delayed or partly sent, later lines wait in order. Connection records
// stay until the server object goes, whereas a socket is deleted after it disconnects, which turns
// the record's pointer null.
struct ScriptedFtpServer::Connection {
    QPointer<QTcpSocket> socket;
    std::string input;
    std::deque<std::string> lines; // received, not yet answered
    bool answering = false;        // a reply is on its way; later lines wait
    std::string output;            // bytes still to go out one at a time
    bool closeWhenSent = false;
    bool tlsWhenSent = false;
};

namespace {

std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool startsWithNoCase(const std::string& line, const std::string& prefix) {
    // The length test keeps a short line from matching a longer prefix. No word boundary is
    // needed: "SITE W" matches "site who".
    return line.size() >= prefix.size() && upper(line.substr(0, prefix.size())) == upper(prefix);
}

ScriptedFtpServer::Reply builtInReply(const std::string& line, bool tls) {
    const auto space = line.find(' ');
    // Without a space, find gives npos and substr takes the whole line, so a bare "quit" becomes
    // QUIT.
    const std::string command = upper(line.substr(0, space));
    const std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
    if (command == "USER") return {"331 Password required for " + argument + ".\r\n"};
    if (command == "PASS")
        return {"230-Welcome to zefrun-site\r\n230- glFTPd scripted for tests\r\n230 User logged in.\r\n"};
    if (command == "SITE") return {"200- " + line + "\r\n200-\r\n200 Command Successful.\r\n"};
    if (command == "NOOP") return {"200 NOOP command successful.\r\n"};
    if (command == "QUIT") return {"221- Goodbye\r\n221\r\n", 0, true};
    // Compared as a whole line, so AUTH with another argument gets the 500 reply, as do AUTH, PBSZ
    // and PROT while no identity is set.
    if (tls && upper(line) == "AUTH TLS") return {"234 AUTH TLS successful.\r\n", 0, false, true};
    if (tls && command == "PBSZ") return {"200 PBSZ 0 successful\r\n"};
    if (tls && command == "PROT") return {"200 Protection set to Private\r\n"};
    return {"500 '" + line + "': command not understood.\r\n"};
}

} // namespace

ScriptedFtpServer::ScriptedFtpServer() : greeting_{"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n"} {
    if (!server_.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("scripted FTP server: " + server_.errorString().toStdString());
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
}

// Defined here because destroying the unique_ptrs needs the complete Connection type, which the
// header only declares.
ScriptedFtpServer::~ScriptedFtpServer() = default;

int ScriptedFtpServer::port() const {
    return server_.serverPort();
}

void ScriptedFtpServer::on(const std::string& prefix, Reply reply) {
    // Appends without replacing an earlier entry for the same prefix; replyTo lets the later one
    // win.
    script_.emplace_back(prefix, std::move(reply));
}

void ScriptedFtpServer::setGreeting(Reply greeting) {
    greeting_ = std::move(greeting);
}

void ScriptedFtpServer::setSplitBytes(bool split) {
    split_ = split;
}

void ScriptedFtpServer::setTls(const QSslCertificate& certificate, const QSslKey& key) {
    certificate_ = certificate;
    key_ = key;
    server_.tls = true;
}

void ScriptedFtpServer::setImplicitTls(bool implicit) {
    implicitTls_ = implicit;
}

void ScriptedFtpServer::Listener::incomingConnection(qintptr descriptor) {
    // A QSslSocket carries plain text until its handshake is started, so one socket serves both
    // AUTH TLS and implicit TLS.
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    socket->setSocketDescriptor(descriptor);
    addPendingConnection(socket);
}

void ScriptedFtpServer::send(const std::string& bytes) {
    if (clients_.empty() || !clients_.back()->socket) return;
    // Written past the connection's output buffer, so with split bytes this text can land in the
    // middle of a reply.
    clients_.back()->socket->write(bytes.data(), qint64(bytes.size()));
    clients_.back()->socket->flush();
}

void ScriptedFtpServer::closeClient() {
    if (!clients_.empty() && clients_.back()->socket) clients_.back()->socket->disconnectFromHost();
}

bool ScriptedFtpServer::hasReceived(const std::string& line) const {
    return std::find(received_.begin(), received_.end(), line) != received_.end();
}

bool ScriptedFtpServer::clientConnected() const {
    return !clients_.empty() && clients_.back()->socket &&
           clients_.back()->socket->state() == QAbstractSocket::ConnectedState;
}

void ScriptedFtpServer::accept() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++connections_;
        if (onConnection) onConnection(connections_);
        // Turns off the joining of small packets, which would undo the sending of single bytes.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Held by pointer so that the reference caught by the lambdas below stays valid when the
        // vector grows.
        clients_.push_back(std::make_unique<Connection>());
        Connection& c = *clients_.back();
        c.socket = socket;
        connect(socket, &QTcpSocket::readyRead, this, [this, &c] { read(c); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
            QSslConfiguration conf = ssl->sslConfiguration();
            conf.setLocalCertificate(certificate_);
            conf.setPrivateKey(key_);
            ssl->setSslConfiguration(conf);
            connect(ssl, &QSslSocket::alertReceived, this,
                    [this](QSsl::AlertLevel, QSsl::AlertType type, const QString&) {
                        if (type == QSsl::AlertType::CloseNotify) ++closeNotifies_;
                    });
            // Started before the greeting is written, so the greeting already goes out encrypted.
            if (implicitTls_) ssl->startServerEncryption();
        }
        // The greeting goes out like a reply, so commands sent early wait for it.
        c.answering = true;
        const Reply greeting = greeting_;
        if (greeting.delayMs > 0)
            QTimer::singleShot(greeting.delayMs, socket, [this, &c, greeting] { transmit(c, greeting); });
        else
            transmit(c, greeting);
    }
}

void ScriptedFtpServer::read(Connection& c) {
    // An unfinished line stays in input for the next read: "USER bob\r\nPA" yields "USER bob" and
    // keeps "PA".
    c.input += c.socket->readAll().toStdString();
    for (auto lf = c.input.find('\n'); lf != std::string::npos; lf = c.input.find('\n')) {
        std::string line = c.input.substr(0, lf);
        c.input.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        received_.push_back(line);
        auto* ssl = qobject_cast<QSslSocket*>(c.socket.data());
        if (!ssl || !ssl->isEncrypted()) receivedInClear_.push_back(line);
        // The reply is looked up later, in answerNext, so this callback may still script the
        // answer to the line it is given.
        if (onLine) onLine(line);
        c.lines.push_back(line);
    }
    answerNext(c);
}

void ScriptedFtpServer::answerNext(Connection& c) {
    // A line left waiting here is picked up when sendBytes finishes the current reply.
    if (c.answering || c.lines.empty() || !c.socket) return;
    const std::string line = c.lines.front();
    c.lines.pop_front();
    const Reply reply = replyTo(line);
    c.answering = true;
    // The socket is the timer's context, so a late reply is dropped if the socket is deleted
    // first.
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, c.socket, [this, &c, reply] { transmit(c, reply); });
    else
        transmit(c, reply);
}

void ScriptedFtpServer::transmit(Connection& c, const Reply& reply) {
    // An empty text still passes through sendBytes, so a command scripted to get no reply does not
    // hold up the ones after it.
    c.output += reply.text;
    c.closeWhenSent = reply.close;
    c.tlsWhenSent = reply.startTls;
    sendBytes(c);
}

void ScriptedFtpServer::sendBytes(Connection& c) {
    if (!c.socket) return;
    // One byte goes out per call and the rest waits for the next event-loop turn: "221\r\n" takes
    // five calls, and only the fifth reaches the steps below.
    if (split_ && !c.output.empty()) {
        c.socket->write(c.output.data(), 1);
        c.socket->flush();
        c.output.erase(0, 1);
        if (!c.output.empty()) {
            QTimer::singleShot(0, c.socket, [this, &c] { sendBytes(c); });
            return;
        }
    } else if (!c.output.empty()) {
        c.socket->write(c.output.data(), qint64(c.output.size()));
        c.socket->flush();
        c.output.clear();
    }
    if (c.closeWhenSent) {
        // answering stays true on this path, so lines still queued after a closing reply such as
        // the one to QUIT go unanswered.
        c.socket->disconnectFromHost();
        return;
    }
    // Comes before the next line is answered, so that the following reply is sent under TLS and
    // not in clear.
    if (c.tlsWhenSent) startTls(c);
    c.answering = false;
    answerNext(c);
}

void ScriptedFtpServer::startTls(Connection& c) {
    c.tlsWhenSent = false;
    // Drops an unfinished clear-text line, which would otherwise be joined to the first decrypted
    // bytes.
    c.input.clear();
    if (auto* ssl = qobject_cast<QSslSocket*>(c.socket.data())) ssl->startServerEncryption();
}

ScriptedFtpServer::Reply ScriptedFtpServer::replyTo(const std::string& line) const {
    const Reply* best = nullptr;
    size_t bestLength = 0;
    for (const auto& [prefix, reply] : script_) {
        // With "SITE" and "SITE WHO" scripted, "site who" takes the second (8 characters over 4)
        // and "SITE USERS" the first. Equal lengths count as better, so the latest entry wins.
        if (startsWithNoCase(line, prefix) && (!best || prefix.size() >= bestLength)) {
            best = &reply;
            bestLength = prefix.size();
        }
    }
    return best ? *best : builtInReply(line, server_.tls);
}
