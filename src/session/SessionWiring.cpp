// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain::WireSession: the session handlers on the actions, the check box, the
// keep-alive timer and the FTP client's events.
#include "app/MainForm.h"
#include "platform/ftp/NMFTP.h"

#include <QAction>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>

void TfrmMain::WireSession() {
    WireHandler(Login, &QAction::triggered, &TfrmMain::LoginAction);
    WireHandler(Logoff, &QAction::triggered, &TfrmMain::LogoffExecute);
    WireHandler(NOOP, &QCheckBox::clicked, &TfrmMain::NOOPClick);
    WireHandler(Timer1, &QTimer::timeout, &TfrmMain::Timer1Timer);

    // The client outlives nothing of the window, but its events are told apart from a
    // window that is already going.
    QPointer<TfrmMain> self(this);
    FTP->OnConnect = [self] {
        if (self) self->FTPConnect();
    };
    FTP->OnDisconnect = [self] {
        if (self) self->FTPDisconnect();
    };
    FTP->OnStatusLines = [self](const TStatusLines& lines) {
        if (self) self->FTPStatus(lines);
    };
    FTP->OnError = [self](int number, const std::string& text) {
        if (self) self->FTPError(number, text);
    };
    FTP->OnFailure = [self](bool& handled, int transaction) {
        if (self) self->FTPFailure(handled, transaction);
    };
}
