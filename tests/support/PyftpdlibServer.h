// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Debian's FTP server, pyftpdlib, on 127.0.0.1 for interop tests: bench/site_server.py
// started with /usr/bin/python3, one temporary user, SITE answered as glftpd does; with
// an identity it speaks FTPS and logs every command it receives. Stopped at the end.
#include "TestCertificates.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

class PyftpdlibServer {
public:
    struct Options {
        std::string user = "bob";
        std::string password = "secret";
        int lines = 3; // body lines of each SITE reply
        std::optional<TestIdentity> tls;
        QStringList extra; // further arguments of the script
    };

    explicit PyftpdlibServer(const Options& options);
    ~PyftpdlibServer();
    PyftpdlibServer(const PyftpdlibServer&) = delete;
    PyftpdlibServer& operator=(const PyftpdlibServer&) = delete;

    // The port it listens on; 0 when it did not start.
    int port() const { return port_; }
    // With TLS: the commands received so far, "TLS <command>" or "CLEAR <command>", in order.
    std::vector<std::string> commands();

private:
    QTemporaryDir dir_;
    QProcess process_;
    QByteArray log_;
    int port_ = 0;
};
