// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small FTP control server for tests that answers as glftpd does, from a script, and
// records every line it received. It listens on 127.0.0.1 on a free port and is event
// driven, so it runs in the test's own thread next to the client under test.
//
// Without a script it answers:
//   greeting  "220 zefrun-site (glFTPd 2.x Linux+TLS) ready."
//   USER x    "331 Password required for x."
//   PASS      "230-" banner lines, then "230 User logged in."
//   SITE ...  "200- " and the command, a bare "200-", then "200 Command Successful."
//   NOOP      "200 NOOP command successful."
//   QUIT      "221- Goodbye", then a bare "221", then it closes the connection
//   other     "500 '<line>': command not understood."
//
// Faults on demand:
//   on("SITE HANG", {""})                    no reply at all
//   on("QUIT", {""})                         no reply to QUIT
//   on("USER", {"530 Login incorrect.\r\n"}) 5xx to USER (or PASS)
//   on("SITE X", {"...", 2000})              a reply that comes late
//   on("SITE X", {"...", 0, true})           the server closes after replying
//   on("SITE BIG", {std::string(1 << 20, 'x')}) a 1 MiB line without a line feed
//   setSplitBytes(true)                      every reply one byte per event-loop turn
//   send("421 Timeout.\r\n")                 unsolicited text, such as a 421 mid-session
//   closeClient()                            the server closes the socket
//
// TLS on demand (setTls): "AUTH TLS" is answered "234 AUTH TLS successful." and the
// connection turns to TLS with the given certificate; "PBSZ" and "PROT" are answered as
// glftpd does. setImplicitTls(true) encrypts from the first byte instead. A scripted
// reply with startTls set turns to TLS once it is out, after whatever else it holds.
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QTcpSocket;

class ScriptedFtpServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        std::string text;      // bytes sent back, each line ending in CR LF; empty: no reply
        int delayMs = 0;       // wait before replying; later commands wait their turn
        bool close = false;    // close the connection once the reply is out
        bool startTls = false; // begin the TLS handshake once the reply is out
    };

    ScriptedFtpServer();
    ~ScriptedFtpServer() override;

    static std::string host() { return "127.0.0.1"; }
    int port() const;

    // The reply to every command line that begins with prefix (letter case ignored); the
    // longest matching prefix wins over shorter ones and over the built-in replies.
    void on(const std::string& prefix, Reply reply);
    void setGreeting(Reply greeting);
    void setSplitBytes(bool split);
    // The identity TLS connections show; takes effect for the next connection.
    void setTls(const QSslCertificate& certificate, const QSslKey& key);
    void setImplicitTls(bool implicit);

    // To the newest connection: sends bytes as they are, or closes it.
    void send(const std::string& bytes);
    void closeClient();

    // Every line received, without its line end, in order, over all connections.
    const std::vector<std::string>& received() const { return received_; }
    bool hasReceived(const std::string& line) const;
    // The lines among them that came before TLS was up on their connection.
    const std::vector<std::string>& receivedInClear() const { return receivedInClear_; }
    // TLS close alerts (close_notify) received from clients.
    int closeNotifies() const { return closeNotifies_; }
    int connections() const { return connections_; }
    bool clientConnected() const;
    // Runs for every line received, after it is recorded and before it is answered.
    std::function<void(const std::string& line)> onLine;
    // Runs for every connection accepted, numbered from 1, before its greeting is picked:
    // a test may set the greeting each connection gets.
    std::function<void(int connection)> onConnection;

private:
    struct Connection;
    // Hands out TLS-capable sockets once TLS is set, plain ones otherwise.
    class Listener : public QTcpServer {
    public:
        bool tls = false;

    protected:
        void incomingConnection(qintptr descriptor) override;
    };

    void accept();
    void read(Connection& c);
    void answerNext(Connection& c);
    void transmit(Connection& c, const Reply& reply);
    void sendBytes(Connection& c);
    void startTls(Connection& c);
    Reply replyTo(const std::string& line) const;

    Listener server_;
    std::vector<std::pair<std::string, Reply>> script_;
    Reply greeting_;
    bool split_ = false;
    QSslCertificate certificate_;
    QSslKey key_;
    bool implicitTls_ = false;
    std::vector<std::unique_ptr<Connection>> clients_;
    std::vector<std::string> received_;
    std::vector<std::string> receivedInClear_;
    int closeNotifies_ = 0;
    int connections_ = 0;
};
