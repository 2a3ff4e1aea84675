// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The removal at start of the session logs older than the days kept.
#include <QDate>
#include <QString>

// Removes every site's day files (and nothing else) whose day is more than keepDays
// before today; 0 keeps them all. Returns how many went.
int RemoveOldSessionLogs(const QString& folder, int keepDays, QDate today);
