// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TNMFTP: one FTP control connection (RFC 959). Operations block the caller while
// window messages keep being processed; events arrive on the GUI thread.
#include "platform/ftp/FtpSecurity.h"
#include "platform/ftp/StatusLines.h"
#include "platform/system/Exception.h"
#include "platform/system/SecretBytes.h"
#include "platform/system/SharedHandler.h"

#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <functional>
#include <memory>
#include <string>

class EFTPError : public Exception {
public:
    using Exception::Exception;
};

class TNMFTP : public QObject {
    Q_OBJECT
public:
    explicit TNMFTP(QObject* owner = nullptr);
    ~TNMFTP() override;

    // Connection settings.
    std::string Host;
    int Port = 21;
    std::string UserID;
    SecretBytes Password;
    // Limits host lookup, connection set-up and the wait for the reply to QUIT, in ms.
    // 0 lifts the limit for lookup and set-up.
    int TimeOut = 20000;
    // Limits the wait for the greeting, in ms, whatever TimeOut is: many servers greet
    // only after their ident and reverse lookups, seconds after the connection.
    static constexpr int kGreetingTimeOut = 60000;
    int GreetingTimeOut = kGreetingTimeOut;
    // How long a logoff that finds an exchange waiting gives the server to answer its
    // QUIT or close the connection, in ms: kGoodbyeTimeOut unless a caller with a nearer
    // limit of its own (a run's deadline) sets it shorter.
    static constexpr int kGoodbyeTimeOut = 2000;
    int GoodbyeTimeOut = kGoodbyeTimeOut;
    // Limits the wait for the reply to each command, login commands included, from the
    // moment it is issued, in ms; 0, the window's setting, waits as long as the reply
    // takes. Running out closes the connection: a late reply would answer the next command.
    int ReplyTimeOut = 0;
    // How long, in ms, a wait for a reply that has not come yet first sleeps on the plain
    // socket alone, before it turns to the event loop; 0, the window's setting, never
    // does. For a console program, whose loop has nothing else to run meanwhile: a signal
    // still ends the sleep at once, its timers and posted events wait that long at most,
    // and a reply that comes within it costs one system call instead of a turn of the loop.
    int SocketWaitMs = 0;
    int ReportLevel = 2;
    int Vendor = 2411;
    // Read at each connect. With TLS nothing is sent in clear but "AUTH TLS" (explicit)
    // and, after a failed login, "QUIT"; the handshake is bounded by TimeOut as well, and
    // commands are refused until it is done.
    TFtpSecurity Security = TFtpSecurity::None;

    // Set as soon as the TCP connection is up (before login completes); cleared when it closes.
    bool Connected() const;
    // True while an operation is under way or a command waits its turn. Exchanges never
    // overlap on the wire: a command issued meanwhile is sent after the ones before it.
    bool Busy() const;
    // Connect-and-log-in. Ignored while connected. Host, Port, UserID, Password, Security
    // and OnVerifyCertificate are read once, at the start: the login goes on with them
    // whatever they are set to meanwhile. Raises EFTPError with the failure text; a line
    // break in UserID or Password fails it before anything is connected. The greeting is
    // awaited for GreetingTimeOut at most; then the connection is closed and the login
    // fails naming host and port.
    void Connect();
    // Send-command: line without line end. shown, when given, is the status text echoed
    // in place of the line (the line sent is unchanged). Raises on a 400..599 reply
    // unless OnFailure sets handled, and before anything is sent on a line break in line.
    void DoCommand(const std::string& line, const std::string& shown = std::string());
    // Disconnect: only while connected; sends QUIT, closes in any case, raises on 301..599.
    // The reply to QUIT is awaited for TimeOut at most (20000 ms when TimeOut is 0);
    // without it the connection closes all the same.
    // While Busy (a login, a command's reply or a logoff waits) every operation that
    // waited fails with EAbort, and replies to commands, which have no time limit unless
    // ReplyTimeOut sets one, get this way out. Once something was sent on the connection
    // (and it is not in the middle of securing), QUIT goes out at once, ahead of any
    // reply still owed, and the server gets GoodbyeTimeOut to answer it with 221 or to
    // close; then the connection closes (OnDisconnect fires). During host lookup,
    // connection set-up, the greeting or a logoff already under way the connection is
    // dropped at once and "Disconnected" is reported.
    void Disconnect();
    // Code and first line of the last reply.
    int ReplyNumber() const;
    std::string ReplyText() const;

    // Events.
    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    // Comes for every line of a reply: held so that a call copies nothing. A line longer
    // than ReplyFramer::kMaxLine comes in pieces, one status text each.
    SharedHandler<void(const std::string& status)> OnStatus;
    // When set, takes OnStatus's place: the same texts in the same order, the lines that
    // arrived together in one call, and the pieces of a long line told as such. A 1yz
    // reply is shown and the command waits on for its final reply; lines that come while
    // nothing is awaited are told as they come and answer nothing.
    SharedHandler<void(const TStatusLines& lines)> OnStatusLines;
    // Told when an exchange (the greeting, a login command, a command, QUIT) gets its
    // final reply, after its lines: the reply's code and first line, and the time from
    // the moment the command was sent (the greeting: from the connection) in ms.
    std::function<void(int code, const std::string& text, int milliseconds)> OnReplyDone;
    std::function<void(int number, const std::string& text)> OnError;
    std::function<void(bool& handled, int transaction)> OnFailure;
    // Asked during the handshake when the server's certificate fails the checks against
    // the system's trust store and Host, with the errors found; true accepts it despite
    // exactly those errors. Unset, or false: the login ends with "Certificate not trusted"
    // and nothing more is sent.
    std::function<bool(const QSslCertificate& certificate, const QList<QSslError>& errors)>
        OnVerifyCertificate;
    // The transaction kind OnFailure reports for the send-command operation.
    static constexpr int TransactionCommand = 0;

private:
    // AUTH TLS and the handshake (explicit), then PBSZ and PROT.
    void SecureLogin(TFtpSecurity security);
    // Sends QUIT and closes, as Disconnect does when nothing waits.
    void Logoff();
    // Logs off after a rejected login and fails with the rejecting reply's text.
    [[noreturn]] void RejectLogin(const std::string& text);

    struct Impl;
    std::unique_ptr<Impl> d;
};
