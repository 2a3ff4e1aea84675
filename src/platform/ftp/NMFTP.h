#pragma once
// TNMFTP: one FTP control connection (RFC 959). Operations block the caller while
// window messages keep being processed; events arrive on the GUI thread.
#include "platform/Exception.h"

#include <QObject>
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
    std::string Password;
    int TimeOut = 20000; // host lookup and connection set-up only, in ms
    int ReportLevel = 2;
    int Vendor = 2411;

    // Set as soon as the TCP connection is up (before login completes); cleared when it closes.
    bool Connected() const;
    // Connect-and-log-in. Ignored while connected. Raises EFTPError with the failure text.
    void Connect();
    // Send-command: line without line end. shown, when given, is the status text echoed
    // in place of the line (the line sent is unchanged). Raises on a 400..599 reply
    // unless OnFailure sets handled.
    void DoCommand(const std::string& line, const std::string& shown = std::string());
    // Disconnect: only while connected; sends QUIT, closes in any case, raises on 301..599.
    void Disconnect();
    // Code and first line of the last reply.
    int ReplyNumber() const;
    std::string ReplyText() const;

    // Events.
    std::function<void()> OnConnect;
    std::function<void()> OnDisconnect;
    std::function<void(const std::string& status)> OnStatus;
    std::function<void(int number, const std::string& text)> OnError;
    std::function<void(bool& handled, int transaction)> OnFailure;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
