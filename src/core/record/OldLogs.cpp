// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/OldLogs.h"

#include "core/record/LogPlace.h"

#include <QDir>
#include <QFile>

// Walks the site folders one level down and deletes the files whose name gives a day before the
// limit; the site folders themselves stay, even when emptied.
int RemoveOldSessionLogs(const QString& folder, int keepDays, QDate today) {
    if (keepDays <= 0) return 0;
    // With 90 days kept and today 2027-04-01 the limit is 2027-01-01: that day's file stays, the
    // one of 2026-12-31 goes.
    const QDate oldestKept = today.addDays(-keepDays);
    int removed = 0;
    const QDir logs(folder);
    for (const QString& site : logs.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QDir siteFolder(logs.filePath(site));
        for (const QString& name : siteFolder.entryList(QDir::Files | QDir::Hidden)) {
            const auto day = DayOfLogFileName(name);
            if (day && *day < oldestKept && QFile::remove(siteFolder.filePath(name))) ++removed;
        }
    }
    return removed;
}
