// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/LogPlace.h"

#include "platform/system/Win1252.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// Maps a site and a day to a folder and a file name, and a file name back to its day. Writing and
// reading the day share one format, so the names made here are recognised again when old logs are
// sought.
const char* const kDayFormat = "yyyy-MM-dd";
const char* const kSuffix = ".log";

// The percent sign is refused because it introduces an escape: kept as it is, a site called
// "a%2Fb" would share a folder with "a/b".
bool keptInName(char32_t c, bool first) {
    return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != '%' && c != '/' && c != '\\' &&
           !(first && c == '.');
}

} // namespace

QString SessionLogsFolder() {
    // As the XDG base directories have it: an unset, empty or relative value is ignored.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::home().filePath(".local/state");
    return QDir(state).filePath("zefrun/logs");
}

QString SiteLogFolderName(const std::string& site) {
    QString name;
    bool first = true;
    for (char32_t c : fromBytes(site).toUcs4()) {
        if (keptInName(c, first)) {
            name += QString::fromUcs4(&c, 1);
        } else {
            // Escapes go by UTF-8 byte, so U+0085 becomes "%C2%85". In "%%1" the first percent
            // sign stays and "%1" takes the number.
            for (unsigned char byte : QString::fromUcs4(&c, 1).toUtf8())
                name += QString("%%1").arg(byte, 2, 16, QChar('0')).toUpper();
        }
        first = false;
    }
    return name.isEmpty() ? QString("%00") : name;
}

QString DayLogFileName(QDate day) {
    return day.toString(kDayFormat) + kSuffix;
}

std::optional<QDate> DayOfLogFileName(const QString& name) {
    static const QRegularExpression pattern("^\\d{4}-\\d{2}-\\d{2}\\.log$");
    if (!pattern.match(name).hasMatch()) return std::nullopt;
    // The pattern admits impossible days such as 2027-02-30; the conversion turns them away.
    const QDate day = QDate::fromString(name.left(10), kDayFormat);
    if (!day.isValid()) return std::nullopt;
    return day;
}
