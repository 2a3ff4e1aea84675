// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's login and logoff: LOGiN and LOGOFF from the buttons and from the bar.
#include "app/MainForm.h"
#include "platform/dialogs/Application.h"
#include "platform/ftp/NMFTP.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

namespace {

const int kBarLogoffTimeOut = 3000;

// Runs body under the hourglass, then finish, also when body fails; the failure is
// passed on afterwards. Nothing of the window is touched once it is gone.
template <typename Body, typename Finish> void underHourglass(TfrmMain* form, Body body, Finish finish) {
    QPointer<TfrmMain> alive(form);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto done = [&] {
        QApplication::restoreOverrideCursor();
        if (alive) finish();
    };
    try {
        body();
    } catch (...) {
        done();
        throw;
    }
    done();
}

} // namespace

void TfrmMain::LoginAction(QObject*) {
    // Never a password deciphered under a key that has gone, nor an empty one in its place.
    if (!LoginPasswordReady()) return;
    const QString site = SiteName->currentText();
    // A logoff that called the login off has left the session offline with LOGiN ready.
    bool calledOff = false;
    // A login that the client ignores goes on with the session, and its log, under way.
    if (!FTP->Connected()) StartSessionLog(site);
    underHourglass(
        this,
        [&] {
            Memo->clear();
            MessagePanel()->setText("Connecting to " + site + "...");
            try {
                FTP->Connect();
            } catch (const EAbort&) {
                calledOff = true;
                throw;
            }
            PageControl1->setCurrentWidget(TabSheet2);
        },
        [&] {
            bbLogin->setEnabled(calledOff);
            // The site this login used, whatever the field was changed to while it waited.
            SetApplicationTitle(site + " ADMiN by Kolvenbra");
            if (NOOP->isChecked()) NOOPClick(NOOP);
            if (!FTP->Connected()) PageControl1->setCurrentWidget(TabSheet1);
            // The connect emptied the message panel after the log had its say.
            if (!recordNotice.empty()) MessagePanel()->setText(QString::fromStdString(recordNotice));
        });
}

void TfrmMain::LoginCLick(QObject* Sender, TAutoOutLookItem*) {
    LoginAction(Sender);
}

void TfrmMain::LogoffExecute(QObject*) {
    underHourglass(
        this, [&] { FTP->Disconnect(); },
        [&] {
            bbLogoff->setEnabled(false);
            bbLogin->setEnabled(true);
        });
}

void TfrmMain::LogoffClick(QObject* Sender, TAutoOutLookItem*) {
    FTP->TimeOut = kBarLogoffTimeOut;
    LogoffExecute(Sender);
}
