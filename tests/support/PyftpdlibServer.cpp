// SPDX-License-Identifier: GPL-3.0-or-later
#include "PyftpdlibServer.h"

#include "WaitUntil.h"

#include <QFile>

// Starts the script and blocks until it prints a line or ends; a first line such as "PORT 2121"
// sets port_, and otherwise it stays 0. With an identity, certificate and key are written into one
// PEM file, closed before the script starts. The script's standard error is the log that
// commands() searches.
PyftpdlibServer::PyftpdlibServer(const Options& options) {
    QStringList args = {ZEFRUN_SOURCE_DIR "/bench/site_server.py",
                        "--user",
                        QString::fromStdString(options.user),
                        "--password",
                        QString::fromStdString(options.password),
                        "--lines",
                        QString::number(options.lines)};
    if (options.tls) {
        QFile pem(dir_.filePath("server.pem"));
        if (!pem.open(QIODevice::WriteOnly)) return;
        pem.write(options.tls->certificate.toPem() + options.tls->key.toPem());
        pem.close();
        args << "--cert" << pem.fileName();
    }
    process_.start("/usr/bin/python3", args + options.extra);
    waitUntil([this] { return process_.canReadLine() || process_.state() == QProcess::NotRunning; }, 30000);
    const QByteArray line = process_.readLine().trimmed();
    if (line.startsWith("PORT ")) port_ = line.mid(5).toInt();
}

PyftpdlibServer::~PyftpdlibServer() {
    process_.kill();
    process_.waitForFinished();
}

std::vector<std::string> PyftpdlibServer::commands() {
    // Reading empties the pipe, so log_ keeps the earlier output and each call searches all of it
    // again.
    log_ += process_.readAllStandardError();
    std::vector<std::string> found;
    for (const QByteArray& line : log_.split('\n'))
        if (line.startsWith("COMMAND ")) found.push_back(line.mid(8).trimmed().toStdString());
    return found;
}
