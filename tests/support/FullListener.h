// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A listener on 127.0.0.1 whose queue is full and which accepts nothing: further
// handshakes are dropped, so a connection to it stays half open until the client gives
// up. Lets a test reach the connection set-up time-out without a remote host.
#include "WaitUntil.h"

#include <QTcpServer>
#include <QTcpSocket>

class FullListener {
public:
    FullListener() {
        server_.setListenBacklogSize(0);
        if (!server_.listen(QHostAddress::LocalHost, 0)) return;
        server_.pauseAccepting();
        filler_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
        ready_ = waitUntil([this] { return filler_.state() == QAbstractSocket::ConnectedState; });
    }
    // False when the queue could not be filled; the test cannot go on then.
    bool ready() const { return ready_; }
    int port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
    QTcpSocket filler_;
    bool ready_ = false;
};
