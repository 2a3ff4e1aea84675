// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain::WireSession: the session handlers on the actions, the check box, the
// keep-alive timer and the FTP client's events.
#include "app/MainForm.h"
#include "platform/dialogs/Application.h"
#include "platform/ftp/NMFTP.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>

void TfrmMain::WireSession() {
    const struct {
        QObject* sender;
        void (TfrmMain::*handler)(QObject*);
    } actions[] = {{Login, &TfrmMain::LoginAction}, {Logoff, &TfrmMain::LogoffExecute}};
    for (const auto& a : actions)
        connect(static_cast<QAction*>(a.sender), &QAction::triggered, this,
                [this, a] { RunGuarded([this, a] { (this->*a.handler)(a.sender); }); });
    connect(NOOP, &QCheckBox::clicked, this, [this] { RunGuarded([this] { NOOPClick(NOOP); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { RunGuarded([this] { Timer1Timer(Timer1); }); });

    // The client outlives nothing of the window, but its events are told apart from a
    // window that is already going.
    QPointer<TfrmMain> self(this);
    FTP->OnConnect = [self] {
        if (self) self->FTPConnect();
    };
    FTP->OnDisconnect = [self] {
        if (self) self->FTPDisconnect();
    };
    FTP->OnStatus = [self](const std::string& status) {
        if (self) self->FTPStatus(status);
    };
    FTP->OnError = [self](int number, const std::string& text) {
        if (self) self->FTPError(number, text);
    };
    FTP->OnFailure = [self](bool& handled, int transaction) {
        if (self) self->FTPFailure(handled, transaction);
    };
}
