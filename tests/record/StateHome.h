// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// XDG_STATE_HOME pointed at a temporary folder for one test, so the session logs of the
// program under test (and of its children) land there and go with it.
#include "core/record/LogLine.h"
#include "core/record/LogPlace.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

class StateHome {
public:
    StateHome() : previous_(qgetenv("XDG_STATE_HOME")) {
        qputenv("XDG_STATE_HOME", dir_.path().toLocal8Bit());
    }
    ~StateHome() {
        // A folder a test made read-only must not keep its files from being removed.
        QFile::setPermissions(logs(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (previous_.isNull())
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME", previous_);
    }
    StateHome(const StateHome&) = delete;
    StateHome& operator=(const StateHome&) = delete;

    QString path() const { return dir_.path(); }
    QString logs() const { return SessionLogsFolder(); }
    QString siteFolder(const std::string& site) const {
        return QDir(logs()).filePath(SiteLogFolderName(site));
    }
    QString todaysLog(const std::string& site) const {
        return QDir(siteFolder(site)).filePath(DayLogFileName(QDate::currentDate()));
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The log's lines parsed, in order; a line that does not parse fails the test.
inline std::vector<LogLine> logLines(const QString& path) {
    std::vector<LogLine> lines;
    for (const QByteArray& line : fileBytes(path).split('\n')) {
        if (line.isEmpty()) continue;
        if (auto parsed = ParseLogLine(line.toStdString()))
            lines.push_back(*parsed);
        else
            lines.push_back(LogLine{QDateTime(), LogDirection::Notice, "UNPARSED: " + line.toStdString()});
    }
    return lines;
}

// "sent SITE WHO", "recv 200 OK": each line's direction word and text.
inline std::vector<std::string> logTexts(const QString& path) {
    std::vector<std::string> texts;
    for (const LogLine& line : logLines(path))
        texts.push_back(std::string(LogDirectionWord(line.direction)) + " " + line.text);
    return texts;
}
