// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/SessionLog.h"

#include "core/record/LogPlace.h"
#include "core/sites/EchoMask.h"
#include "platform/ftp/StatusLines.h"
#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <QDir>
#include <algorithm>
#include <utility>

namespace {

// Turns batches of status texts into stamped UTF-8 lines and appends them to the file of the day.
// record() builds the lines in pending_ through addLine, addPiece and endLine; then write() hands
// over the finished part, opening another file through openFor when the date has changed.
// openFrom_ ties these together: it marks where an unfinished line begins, or is kNone when there
// is none, so a line split over several calls is held back until its end arrives. A file that
// cannot be opened stops the log for the rest of the object's life.
LogDirection directionOf(TStatusLines::Source source) {
    switch (source) {
    case TStatusLines::Source::Sent:
        return LogDirection::Sent;
    case TStatusLines::Source::Notice:
        return LogDirection::Notice;
    case TStatusLines::Source::Received:
        break;
    }
    return LogDirection::Received;
}

bool plainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Windows-1252 bytes as UTF-8, a byte at a time: no Qt string between, for a reply of
// millions of coloured lines.
void appendUtf8(std::string_view bytes, std::string& out) {
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        // U+00E9 takes two bytes, C3 A9; the euro sign, U+20AC, takes three, E2 82 AC.
        const char16_t c = charOfByte(b);
        if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
        } else {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
        }
        out += char(0x80 | (c & 0x3F));
    }
}

// The text as the pane shows it (no colour codes, no controls) in UTF-8, into out.
void appendShown(std::string_view text, std::string& out) {
    // Printable ASCII is the same in UTF-8 and holds no escape or control character, so it is
    // copied straight over. A tab, an escape or a byte from 0x7F up takes the longer way.
    if (plainAscii(text)) {
        out.append(text);
        return;
    }
    appendUtf8(AnsiShownText(text, nullptr, AnsiBytes::SingleByte), out);
}

} // namespace

SessionLog::SessionLog(const QString& folder, const std::string& site,
                       std::function<void(const std::string&)> onTrouble)
    : siteFolder_(QDir(folder).filePath(SiteLogFolderName(site))), site_(site),
      onTrouble_(std::move(onTrouble)) {}

SessionLog::~SessionLog() {
    // Ending a held line first gives it its line feed, so that write() counts it as whole;
    // otherwise it would be lost with the object.
    endLine();
    write(QDateTime::currentDateTime());
}

void SessionLog::record(const TStatusLines& lines) {
    if (unopenable_) return;
    const QDateTime now = QDateTime::currentDateTime();
    const LogDirection direction = directionOf(lines.source());
    // The lines of one call share their time and direction.
    prefix_ = LogStamp(now);
    prefix_ += ' ';
    prefix_ += LogDirectionWord(direction);
    prefix_ += ' ';
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool first = i == 0, last = i + 1 == lines.size();
        const StatusTrim::Part part = trim_.next(lines[i], first && lines.joins(), last && lines.continues());
        // A continuation goes on in the open line without a new stamp, the held part before the
        // new text.
        if (part.joins) {
            addPiece(part.held);
            addPiece(part.text);
        } else if (direction == LogDirection::Sent) {
            // A typed "SITE ADDUSER" is echoed in the pane as typed; its password still
            // never reaches a file.
            addLine(MaskedEcho(std::string(part.text)));
        } else {
            addLine(part.text);
        }
    }
    if (!lines.continues()) endLine();
    write(now);
}

void SessionLog::addLine(std::string_view shown) {
    // A line still open is ended first, so two stamps cannot share one line. openFrom_ is then
    // taken before the prefix goes in, so the stamp is held back along with its text.
    endLine();
    openFrom_ = pending_.size();
    pending_ += prefix_;
    appendShown(shown, pending_);
}

void SessionLog::addPiece(std::string_view shown) {
    // Without an open line the piece is dropped, as it would have no stamp in front of it.
    if (openFrom_ != kNone) appendShown(shown, pending_);
}

void SessionLog::endLine() {
    if (openFrom_ == kNone) return;
    pending_ += '\n';
    openFrom_ = kNone;
}

void SessionLog::write(const QDateTime& when) {
    // With two finished lines of 40 bytes, line feeds included, and a third begun, openFrom_ is
    // 80: 80 bytes are written and the rest stays.
    const std::size_t whole = openFrom_ == kNone ? pending_.size() : openFrom_;
    if (whole == 0 || unopenable_) return;
    if (when.date() != day_ && !openFor(when.date())) return;
    // The reason is kept until the buffer is in order again. The part handed over is erased even
    // after a failure, so a full disk neither makes pending_ grow nor repeats lines.
    const std::string reason = file_.append(std::string_view(pending_).substr(0, whole));
    // What stays is the start of a line whose rest is still to come.
    pending_.erase(0, whole);
    // The unfinished line has moved to the front of pending_, so its mark moves with it.
    if (openFrom_ != kNone) openFrom_ = 0;
    if (!reason.empty()) trouble("could not be written", reason);
}

bool SessionLog::openFor(QDate day) {
    day_ = day;
    const QString path = QDir(siteFolder_).filePath(DayLogFileName(day));
    const std::string reason = file_.open(path);
    if (reason.empty()) return true;
    unopenable_ = true;
    pending_.clear();
    openFrom_ = kNone;
    trouble("could not be opened (" + QDir::toNativeSeparators(path).toStdString() + ")", reason);
    return false;
}

void SessionLog::trouble(const std::string& what, const std::string& reason) {
    if (said_) return;
    said_ = true;
    if (onTrouble_)
        onTrouble_("The session log " + what + ": " + reason + "; the session goes on without it");
}
