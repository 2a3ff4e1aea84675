// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's part of the operator's record: File, "Keep Session Logs", the session log
// of each login, and View, "Show Times".
#include "app/MainForm.h"
#include "core/record/LogPlace.h"
#include "core/record/OldLogs.h"
#include "core/record/RecordSettings.h"
#include "core/record/SessionLog.h"
#include "platform/ftp/NMFTP.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QPointer>

// Loads the record settings into the menu items and the memo, and keeps the session log in step
// with them. StartSessionLog begins the log of a login, and KeepSessionLogsClick begins or drops
// one in mid-session under the same loggedSite. What the log reports is kept in recordNotice, from
// which LoginAction shows it again after the connect. The callbacks hold the window by QPointer,
// so a call after it is gone does nothing.
void TfrmMain::WireRecord() {
    WireHandler(KeepSessionLogs1, &QAction::triggered, &TfrmMain::KeepSessionLogsClick);
    WireHandler(DesktopNotices1, &QAction::triggered, &TfrmMain::DesktopNoticesClick);
    WireHandler(ShowTimes1, &QAction::triggered, &TfrmMain::ShowTimesClick);
    const RecordSettings settings = ReadRecordSettings();
    // setChecked does not emit triggered, so restoring the items runs no click handler.
    KeepSessionLogs1->setChecked(settings.keepSessionLogs);
    DesktopNotices1->setChecked(settings.desktopNotices);
    ShowTimes1->setChecked(settings.showTimes);
    Memo->setShowTimes(settings.showTimes);
    // Compared with a reply's milliseconds in NotifyReplyDone: 5 seconds become 5000.
    noticeMilliseconds = settings.noticeSeconds * 1000;
    QPointer<TfrmMain> self(this);
    FTP->OnReplyDone = [self](int code, const std::string& text, int milliseconds) {
        if (self) self->FTPReplyDone(code, text, milliseconds);
    };
    RemoveOldSessionLogs(SessionLogsFolder(), settings.logDays, QDate::currentDate());
}

void TfrmMain::KeepSessionLogsClick(QObject*) {
    const bool on = KeepSessionLogs1->isChecked();
    WriteKeepSessionLogs(on);
    // A session under way is logged from now on, or no longer.
    if (!on) {
        sessionLog.reset();
    } else if (!sessionLog && FTP->Connected()) {
        StartSessionLog(loggedSite);
    }
}

void TfrmMain::StartSessionLog(const QString& site) {
    sessionLog.reset();
    recordNotice.clear();
    loggedSite = site;
    goodbyeSent = false;
    // Checked only after loggedSite is set: desktop notices, and a log switched on later, need the
    // name even when no log is kept now.
    if (!KeepSessionLogs1->isChecked()) return;
    QPointer<TfrmMain> self(this);
    sessionLog =
        std::make_unique<SessionLog>(SessionLogsFolder(), toBytes(site), [self](const std::string& text) {
            if (self) self->ShowRecordNotice(text);
        });
}

void TfrmMain::ShowRecordNotice(const std::string& text) {
    recordNotice = text;
    MessagePanel()->setText(QString::fromStdString(text));
}

void TfrmMain::ShowTimesClick(QObject*) {
    const bool on = ShowTimes1->isChecked();
    Memo->setShowTimes(on);
    WriteShowTimes(on);
}
