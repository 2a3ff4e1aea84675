// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One line of a session log, plain UTF-8:
//   2027-01-05T14:03:07.512+01:00 sent SITE WHO
// the local time in ISO 8601 with milliseconds and the offset from UTC, the direction
// ("sent", "recv" or "note", the program's own word) and the line as the pane shows it.
#include <QDateTime>
#include <optional>
#include <string>
#include <string_view>

enum class LogDirection { Sent, Received, Notice };

struct LogLine {
    QDateTime when;
    LogDirection direction = LogDirection::Received;
    std::string text; // UTF-8
};

// "2027-01-05T14:03:07.512+01:00".
std::string LogStamp(const QDateTime& when);
std::string_view LogDirectionWord(LogDirection direction);
// The line without its line end; nothing for a line that is not a log line.
std::optional<LogLine> ParseLogLine(std::string_view line);
