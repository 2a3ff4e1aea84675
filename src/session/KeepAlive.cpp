// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's keep-alive: "NOOP" every Timer1 interval while the check box says so.
#include "app/MainForm.h"
#include "platform/ftp/NMFTP.h"

#include <QCheckBox>
#include <QTimer>

void TfrmMain::NOOPClick(QObject*) {
    if (!NOOP->isChecked()) {
        Timer1->stop();
    } else if (!Timer1->isActive()) {
        Timer1->start();
    }
}

void TfrmMain::Timer1Timer(QObject*) {
    // A tick while an exchange is under way has nothing to keep alive and must not cut in.
    if (FTP->Connected() && !FTP->Busy()) FTP->DoCommand("NOOP");
}
