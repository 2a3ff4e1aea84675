// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The session log of one site: every status text of the FTP client, as the output pane
// shows it (a "SITE ADDUSER" password masked even where the pane shows it as typed),
// appended with its time and direction to the site's file of the day
// (LogPlace.h). The window and zefrun-cli feed it the same texts they show. Lines are
// held while a batch of texts is taken and written at its end, whole, so a kill loses at
// most the batch under way and tears nothing but the last line. The first failure to
// open or write is told once through onTrouble; the session goes on without it.
#include "core/record/LogFile.h"
#include "core/record/LogLine.h"
#include "core/sites/StatusLine.h"

#include <QDate>
#include <QString>
#include <functional>
#include <string>

class TStatusLines;

class SessionLog {
public:
    // folder: the logs folder (SessionLogsFolder() but in tests).
    SessionLog(const QString& folder, const std::string& site,
               std::function<void(const std::string&)> onTrouble);
    ~SessionLog();
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // The texts of one call of the client's OnStatusLines, written before it returns.
    void record(const TStatusLines& lines);
    // The file written last (empty before the first line).
    QString path() const { return file_.path(); }

private:
    void addLine(std::string_view shown);
    void addPiece(std::string_view shown);
    void endLine();
    void write(const QDateTime& when);
    bool openFor(QDate day);
    void trouble(const std::string& what, const std::string& reason);

    QString siteFolder_;
    std::string site_;
    std::function<void(const std::string&)> onTrouble_;
    StatusTrim trim_;
    LogFile file_;
    QDate day_;
    bool said_ = false;
    bool unopenable_ = false;
    static constexpr std::size_t kNone = std::size_t(-1);
    std::string prefix_;           // the time and direction of the batch under way
    std::string pending_;          // lines not yet written: whole ones, then the one under way
    std::size_t openFrom_ = kNone; // where the line under way starts in pending_
};
