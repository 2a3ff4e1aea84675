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

// The text as the pane shows it (no colour codes, no controls) in UTF-8, into out.
void appendShown(std::string_view text, std::string& out) {
    if (plainAscii(text)) {
        out.append(text);
        return;
    }
    out += fromBytes(AnsiShownText(text, nullptr, AnsiBytes::SingleByte)).toStdString();
}

} // namespace

SessionLog::SessionLog(const QString& folder, const std::string& site,
                       std::function<void(const std::string&)> onTrouble)
    : siteFolder_(QDir(folder).filePath(SiteLogFolderName(site))), site_(site),
      onTrouble_(std::move(onTrouble)) {}

SessionLog::~SessionLog() {
    endLine();
    write(QDateTime::currentDateTime());
}

void SessionLog::record(const TStatusLines& lines) {
    if (unopenable_) return;
    const QDateTime now = QDateTime::currentDateTime();
    stamp_ = LogStamp(now);
    const LogDirection direction = directionOf(lines.source());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool first = i == 0, last = i + 1 == lines.size();
        const StatusTrim::Part part = trim_.next(lines[i], first && lines.joins(), last && lines.continues());
        if (part.joins) {
            addPiece(part.held);
            addPiece(part.text);
        } else if (direction == LogDirection::Sent) {
            // A typed "SITE ADDUSER" is echoed in the pane as typed; its password still
            // never reaches a file.
            addLine(direction, MaskedEcho(std::string(part.text)));
        } else {
            addLine(direction, part.text);
        }
    }
    if (!lines.continues()) endLine();
    write(now);
}

void SessionLog::addLine(LogDirection direction, std::string_view shown) {
    endLine();
    open_ = stamp_;
    open_ += ' ';
    open_ += LogDirectionWord(direction);
    open_ += ' ';
    appendShown(shown, open_);
    lineOpen_ = true;
}

void SessionLog::addPiece(std::string_view shown) {
    if (lineOpen_) appendShown(shown, open_);
}

void SessionLog::endLine() {
    if (!lineOpen_) return;
    pending_ += open_;
    pending_ += '\n';
    lineOpen_ = false;
}

void SessionLog::write(const QDateTime& when) {
    if (pending_.empty() || unopenable_) return;
    if (when.date() != day_ && !openFor(when.date())) return;
    const std::string reason = file_.append(pending_);
    pending_.clear();
    if (!reason.empty()) trouble("could not be written", reason);
}

bool SessionLog::openFor(QDate day) {
    day_ = day;
    const QString path = QDir(siteFolder_).filePath(DayLogFileName(day));
    const std::string reason = file_.open(path);
    if (reason.empty()) return true;
    unopenable_ = true;
    pending_.clear();
    trouble("could not be opened (" + QDir::toNativeSeparators(path).toStdString() + ")", reason);
    return false;
}

void SessionLog::trouble(const std::string& what, const std::string& reason) {
    if (said_) return;
    said_ = true;
    if (onTrouble_)
        onTrouble_("The session log " + what + ": " + reason + "; the session goes on without it");
}
