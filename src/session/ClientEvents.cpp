// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's handlers of the FTP client's events: connection state, status lines,
// replies done, socket errors and failed commands.
#include "app/MainForm.h"
#include "core/record/SessionLog.h"
#include "core/sites/StatusLine.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/StatusLines.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

void TfrmMain::FTPConnect() {
    ShowState("ONLINE");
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
    if (there(StatePanel())) ShowState("OFFLiNE");
    if (auto* panel = there(MessagePanel())) panel->clear();
    auto* check = there(NOOP);
    auto* timer = there(Timer1);
    if (check && timer && check->isChecked()) timer->stop();
    if (auto* button = there(bbLogin)) button->setEnabled(true);
    if (!goodbyeSent) NotifyOutOfSight("The connection closed without LOGOFF");
}

void TfrmMain::FTPStatus(const TStatusLines& lines) {
    if (sessionLog) sessionLog->record(lines);
    replySummary.take(lines);
    if (lines.source() == TStatusLines::Source::Sent && TrimStatus(lines[0]) == "QUIT") goodbyeSent = true;
    statusShown.clear();
    bool goodbye = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool first = i == 0, last = i + 1 == lines.size();
        const StatusTrim::Part part =
            statusTrim.next(lines[i], first && lines.joins(), last && lines.continues());
        if (part.joins) {
            // Only the first text can go on with a line shown before.
            Memo->extendLastLine(part.held);
            Memo->extendLastLine(part.text);
            continue;
        }
        statusShown.push_back(part.text);
        goodbye = goodbye || part.bareGoodbye;
    }
    Memo->appendLines(statusShown);
    if (goodbye) MessagePanel()->setText("Done...");
}

void TfrmMain::FTPReplyDone(int code, const std::string& text, int milliseconds) {
    // The reply is whole: its last lines are shown now, not once the stream seems quiet.
    Memo->linesComplete();
    AnnounceReply(code);
    NotifyReplyDone(code, text, milliseconds);
}

void TfrmMain::FTPError(int, const std::string&) {
    dialogs().ShowMessage("ERROR");
}

void TfrmMain::FTPFailure(bool&, int) {
    dialogs().ShowMessage("Failure");
}
