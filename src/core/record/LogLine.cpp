// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/LogLine.h"

#include <QTimeZone>
#include <array>
#include <cstdlib>

namespace {

// Turns a moment and a direction into the fixed-width head of a log line, and reads such a line
// back. One table pairs the directions with their words and serves both ways. The stamp and the
// word have fixed lengths, so the parser finds the parts by position instead of searching. Reading
// is strict: a bad offset, date, time or word yields nothing rather than a half-filled line.
struct DirectionWord {
    LogDirection direction;
    std::string_view word;
};

constexpr std::array<DirectionWord, 3> kWords = {{
    {LogDirection::Sent, "sent"},
    {LogDirection::Received, "recv"},
    {LogDirection::Notice, "note"},
}};

constexpr std::size_t kStampLength = 29; // yyyy-MM-ddTHH:mm:ss.zzz+HH:MM
// The words in kWords must keep this length, since ParseLogLine cuts the direction out by it.
constexpr std::size_t kWordLength = 4;
constexpr int kMaxOffsetSeconds = 14 * 3600;

std::string offsetText(int seconds) {
    const char sign = seconds < 0 ? '-' : '+';
    const int minutes = std::abs(seconds) / 60;
    char text[8];
    // The sign is taken off before the division: -19800 seconds gives 330 minutes and so "-05:30".
    // The % 100 holds the hours to two digits, so the text fits the buffer.
    std::snprintf(text, sizeof text, "%c%02d:%02d", sign, minutes / 60 % 100, minutes % 60);
    return text;
}

std::optional<int> offsetSeconds(std::string_view text) {
    if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return std::nullopt;
    auto digits = [&](std::size_t at) -> int {
        const char a = text[at], b = text[at + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
        return (a - '0') * 10 + (b - '0');
    };
    const int hours = digits(1), minutes = digits(4);
    if (hours < 0 || minutes < 0 || minutes > 59) return std::nullopt;
    const int seconds = (hours * 60 + minutes) * 60;
    // The offsets a time zone has run up to 14 hours either way.
    if (seconds > kMaxOffsetSeconds) return std::nullopt;
    return text[0] == '-' ? -seconds : seconds;
}

} // namespace

std::string LogStamp(const QDateTime& when) {
    return when.toString("yyyy-MM-ddTHH:mm:ss.zzz").toStdString() + offsetText(when.offsetFromUtc());
}

std::string_view LogDirectionWord(LogDirection direction) {
    for (const auto& w : kWords)
        if (w.direction == direction) return w.word;
    return kWords[1].word;
}

std::optional<LogLine> ParseLogLine(std::string_view line) {
    // The shortest log line is 29 + 1 + 4 = 34 characters, with no text after the word. This check
    // comes first because the fixed positions read below rely on it.
    if (line.size() < kStampLength + 1 + kWordLength || line[kStampLength] != ' ') return std::nullopt;
    if (line.size() > kStampLength + 1 + kWordLength && line[kStampLength + 1 + kWordLength] != ' ')
        return std::nullopt;
    const auto offset = offsetSeconds(line.substr(kStampLength - 6, 6));
    if (!offset) return std::nullopt;
    const QDate date = QDate::fromString(QString::fromLatin1(line.data(), 10), "yyyy-MM-dd");
    const QTime time = QTime::fromString(QString::fromLatin1(line.data() + 11, 12), "HH:mm:ss.zzz");
    if (!date.isValid() || !time.isValid() || line[10] != 'T') return std::nullopt;
    LogLine parsed;
    // A zone of fixed offset keeps the moment as written, whatever the reader's own time zone.
    parsed.when = QDateTime(date, time, QTimeZone(*offset));
    const std::string_view word = line.substr(kStampLength + 1, kWordLength);
    bool known = false;
    for (const auto& w : kWords)
        if (w.word == word) parsed.direction = w.direction, known = true;
    if (!known) return std::nullopt;
    const std::size_t textAt = kStampLength + 1 + kWordLength + 1;
    if (line.size() > textAt) parsed.text.assign(line.substr(textAt));
    return parsed;
}
