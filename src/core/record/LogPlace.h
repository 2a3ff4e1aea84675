// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the session logs live: $XDG_STATE_HOME/zefrun/logs (by default
// ~/.local/state/zefrun/logs), one folder per site, one file per day.
#include <QDate>
#include <QString>
#include <optional>
#include <string>

QString SessionLogsFolder();
// The site's folder name: its name as UTF-8, with "%", "/", "\", control characters
// and a leading "." written as "%" and two hexadecimal digits, so every site has a
// folder of its own and no name reaches outside the logs folder.
QString SiteLogFolderName(const std::string& site);
// "YYYY-MM-DD.log", and the day back from such a name (nothing for any other name).
QString DayLogFileName(QDate day);
std::optional<QDate> DayOfLogFileName(const QString& name);
