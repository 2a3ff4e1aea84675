// SPDX-License-Identifier: GPL-3.0-or-later
// log SITE [--since DATE] [--until DATE] [--grep TEXT]: the lines of a site's session
// logs, oldest first, with every control character dropped, so a line that reached a log
// cannot move the cursor or retitle the terminal.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "SiteStore.h"
#include "core/record/LogLine.h"
#include "core/record/LogPlace.h"
#include "platform/registry/RegIniFile.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>

namespace {

// A saved site's folder is named after its name as stored; a site no longer saved is
// found by its name as typed.
QString siteFolder(const std::string& site) {
    std::string name = site;
    if (const auto sites = OpenSites())
        if (const auto stored = StoredSiteName(*sites, site)) name = *stored;
    return QDir(SessionLogsFolder()).filePath(SiteLogFolderName(name));
}

QDate dayOf(const std::optional<std::string>& text, QDate otherwise) {
    return text ? QDate::fromString(QString::fromStdString(*text), "yyyy-MM-dd") : otherwise;
}

// The day files of the folder from since to until, in date order.
std::map<QDate, QString> dayFiles(const QDir& folder, QDate since, QDate until) {
    std::map<QDate, QString> files;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const auto day = DayOfLogFileName(name);
        if (day && *day >= since && *day <= until) files.emplace(*day, folder.filePath(name));
    }
    return files;
}

// The line without controls (C0, DEL, C1), as UTF-8.
QByteArray shownLine(const QByteArray& line) {
    QString text = QString::fromUtf8(line);
    text.removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() < 0xA0); });
    return text.toUtf8();
}

void printFile(const QString& path, const QString& grep) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw CliError(kExitUsage, "cannot read " + QDir::toNativeSeparators(path).toStdString() + ": " +
                                       file.errorString().toStdString());
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // A line a kill tore at the end of a file is no line of the log.
        if (!line.endsWith('\n')) break;
        line.chop(1);
        const auto parsed = ParseLogLine(std::string_view(line.constData(), size_t(line.size())));
        if (!parsed) continue;
        if (!grep.isEmpty() && !QString::fromStdString(parsed->text).contains(grep, Qt::CaseInsensitive))
            continue;
        WriteOutput(stdout, shownLine(line) + '\n');
    }
}

} // namespace

int RunLog(const CliOptions& options) {
    const QDir folder(siteFolder(options.site));
    if (!folder.exists())
        throw CliError(kExitUsage, "site '" + ShownText(options.site) +
                                       "': no session log is kept (the window's File, \"Keep Session "
                                       "Logs\", or run --log keeps one)");
    const QDate since = dayOf(options.since, QDate(1, 1, 1));
    const QDate until = dayOf(options.until, QDate(9999, 12, 31));
    const QString grep = options.grep ? QString::fromLocal8Bit(*options.grep) : QString();
    for (const auto& [day, path] : dayFiles(folder, since, until))
        printFile(path, grep);
    FlushOutput(stdout);
    return kExitOk;
}
