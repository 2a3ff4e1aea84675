// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's handlers of the FTP client's events: connection state, status lines,
// socket errors and failed commands.
#include "app/MainForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"
#include "session/StatusLine.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void TfrmMain::FTPConnect() {
    StatePanel()->setText("ONLINE");
    MessagePanel()->clear();
    if (NOOP->isChecked() && !Timer1->isActive()) Timer1->start();
    // A logoff disabled it; a new session can be ended again.
    bbLogoff->setEnabled(true);
}

void TfrmMain::FTPDisconnect() {
    // The close can come while the window is being taken down; each control is touched
    // only while it is still one of the window's.
    const QObjectList present = findChildren<QObject*>();
    auto there = [&present](auto* control) {
        return control && present.contains(control) ? control : nullptr;
    };
    if (auto* panel = there(StatePanel())) panel->setText("OFFLiNE");
    if (auto* panel = there(MessagePanel())) panel->clear();
    auto* check = there(NOOP);
    auto* timer = there(Timer1);
    if (check && timer && check->isChecked()) timer->stop();
    if (auto* button = there(bbLogin)) button->setEnabled(true);
}

void TfrmMain::FTPStatus(const std::string& status) {
    const std::string_view line = TrimStatus(status);
    Memo->appendBytes(line);
    if (IsBareGoodbye(line)) MessagePanel()->setText("Done...");
}

void TfrmMain::FTPError(int, const std::string&) {
    dialogs().ShowMessage("ERROR");
}

void TfrmMain::FTPFailure(bool&, int) {
    dialogs().ShowMessage("Failure");
}
