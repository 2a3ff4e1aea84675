// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyPrinter.h"

#include "CliJson.h"
#include "CliOutput.h"
#include "CliText.h"
#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <QScopeGuard>

namespace {

// A status text without its line end.
std::string_view withoutLineEnd(std::string_view status) {
    while (!status.empty() && (status.back() == '\n' || status.back() == '\r'))
        status.remove_suffix(1);
    return status;
}

// The inside of a JSON string of a line of printable ASCII, as it came: no conversion
// a line.
QByteArray jsonEscapedAscii(std::string_view line) {
    QByteArray json;
    json.reserve(qsizetype(line.size()) + 2);
    for (std::size_t from = 0; from < line.size();) {
        const std::size_t special = std::min(line.size(), line.find_first_of("\"\\", from));
        json.append(line.data() + from, qsizetype(special - from));
        if (special == line.size()) break;
        json.append('\\').append(line[special]);
        from = special + 1;
    }
    return json;
}

} // namespace

ReplyPrinter::ReplyPrinter(RunOutput& output, bool json, Colour colour, const std::string& site,
                           bool manySites)
    : output_(output), json_(json), colour_(colour), siteJson_("\"site\":" + JsonString(fromBytes(site))),
      holdLimit_(manySites ? kHeldJson : 0) {
    if (!manySites) return;
    prefix_ = json_ ? siteJson_ + ',' : QByteArray::fromStdString(ShownText(site)) + ": ";
}

ReplyPrinter::~ReplyPrinter() {
    abandon();
}

QString ReplyPrinter::text(std::string_view status, bool piece) const {
    const std::string_view line = piece ? status : withoutLineEnd(status);
    return fromBytes(colour_ == Colour::Keep ? AnsiTerminalText(line) : AnsiShownText(line));
}

QByteArray ReplyPrinter::lineEnd() const {
    // A colour the server left open ends with its line: it must not reach another site's
    // line, an error or the shell.
    if (!coloured_) return "\n";
    return QByteArray(kAnsiReset.data(), qsizetype(kAnsiReset.size())) + '\n';
}

void ReplyPrinter::put(const QByteArray& bytes) {
    if (streaming_.owns_lock()) {
        writeHeld();
        WriteOutput(output_.file, bytes);
        return;
    }
    const std::lock_guard lock(output_.mutex);
    writeHeld();
    WriteOutput(output_.file, bytes);
}

void ReplyPrinter::writeHeld() {
    if (held_.empty()) return;
    // Emptied however the write goes: lines the output refused are not offered again.
    const auto empty = qScopeGuard([this] { held_.clear(); });
    WriteOutput(output_.file, held_);
}

void ReplyPrinter::release() {
    if (held_.empty()) return;
    if (streaming_.owns_lock()) {
        writeHeld();
        return;
    }
    const std::lock_guard lock(output_.mutex);
    writeHeld();
}

void ReplyPrinter::begin(const std::string& command) {
    if (!json_) return;
    header_ = '{' + prefix_ + "\"command\":" + JsonString(fromBytes(command)) + ",\"lines\":[";
    pending_ = header_;
    open_ = true;
    firstLine_ = true;
}

std::string_view ReplyPrinter::joined(std::string_view status, bool continues, std::string& storage) {
    if (!carried_.empty()) {
        storage = std::move(carried_) + std::string(status);
        carried_.clear();
        status = storage;
    }
    if (!continues) return status;
    const std::size_t cut = AnsiCutOffTail(status);
    if (cut == 0 || cut > kMostCarried) return status;
    carried_.assign(status.substr(status.size() - cut));
    return status.substr(0, status.size() - cut);
}

void ReplyPrinter::line(std::string_view received, bool continues) {
    std::string storage;
    const std::string_view status = joined(received, continues, storage);
    const bool first = !inLine_;
    inLine_ = continues;
    // A whole line in the common case goes out as it came, without a round trip through
    // QString.
    const std::string_view line = withoutLineEnd(status);
    const bool ascii = first && !continues && IsPrintableAscii(line);
    if (!json_ && ascii) {
        held_.append(prefix_.constData(), size_t(prefix_.size())).append(line).push_back('\n');
        return;
    }
    const QString shown = json_ && ascii ? QString() : text(status, continues);
    if (!json_) {
        const QByteArray bytes = shown.toUtf8();
        coloured_ = (coloured_ && !first) || bytes.contains('\x1b');
        if (!prefix_.isEmpty()) {
            // Many sites at once: a piece of a long line is a line of its own, so no site
            // waits for another's line to end.
            inLine_ = false;
            put(prefix_ + bytes + lineEnd());
            return;
        }
        // Alone on the output: the line is written as one.
        if (continues && !streaming_.owns_lock()) streaming_ = std::unique_lock(output_.mutex);
        put((first ? prefix_ : QByteArray()) + bytes + (continues ? "" : lineEnd()));
        if (!continues && streaming_.owns_lock()) streaming_.unlock();
        return;
    }
    QByteArray piece = first ? QByteArray(firstLine_ ? "\"" : ",\"") : QByteArray();
    piece += ascii ? jsonEscapedAscii(line) : JsonEscaped(shown);
    if (!continues) piece += '"';
    firstLine_ = false;
    if (streaming_.owns_lock()) {
        WriteOutput(output_.file, piece);
        return;
    }
    pending_ += piece;
    if (pending_.size() < holdLimit_) return;
    if (!prefix_.isEmpty()) {
        spill();
        return;
    }
    streaming_ = std::unique_lock(output_.mutex);
    WriteOutput(output_.file, pending_);
    pending_.clear();
}

void ReplyPrinter::spill() {
    {
        const std::lock_guard lock(output_.mutex);
        WriteOutput(output_.file,
                    pending_ + (inLine_ ? "\"],\"more\":true,\"partial\":true}\n" : "],\"more\":true}\n"));
    }
    pending_ = header_;
    // A line cut here goes on as the first string of the next object.
    firstLine_ = !inLine_;
    if (inLine_) pending_ += '"';
}

void ReplyPrinter::finish(const QByteArray& tail) {
    open_ = false;
    // A long line cut off ends where it was cut.
    if (inLine_) pending_ += '"';
    inLine_ = false;
    carried_.clear();
    if (!streaming_.owns_lock()) streaming_ = std::unique_lock(output_.mutex);
    // Released however the writes go: the other sites must not wait for a failed one.
    const std::unique_lock lock = std::move(streaming_);
    WriteOutput(output_.file, pending_ + tail);
    pending_.clear();
    FlushOutput(output_.file);
}

void ReplyPrinter::end(int code) {
    if (json_) {
        finish("],\"code\":" + QByteArray::number(code) + "}\n");
        return;
    }
    if (inLine_) line("\n");
    // A script reading the output as it comes sees each reply once it is complete.
    const std::lock_guard lock(output_.mutex);
    writeHeld();
    FlushOutput(output_.file);
}

void ReplyPrinter::putObject(const QByteArray& object) {
    if (!json_) return;
    const std::lock_guard lock(output_.mutex);
    WriteOutput(output_.file, object);
    FlushOutput(output_.file);
}

void ReplyPrinter::failed(const std::string& why, int exitCode) {
    if (!json_) {
        abandon();
        return;
    }
    const QByteArray failure = "\"error\":" + JsonString(QString::fromStdString(why)) +
                               ",\"exit\":" + QByteArray::number(exitCode) + "}\n";
    // A reply cut off by the failure carries it: one object for the site all the same.
    if (open_)
        finish("],\"code\":null," + (prefix_.isEmpty() ? siteJson_ + ',' : QByteArray()) + failure);
    else
        putObject('{' + siteJson_ + ',' + failure);
}

void ReplyPrinter::skipped(const std::string& command) {
    putObject('{' + prefix_ + "\"command\":" + JsonString(fromBytes(command)) + ",\"skipped\":true}\n");
}

void ReplyPrinter::abandon() {
    try {
        // A long line cut off with its connection ends where it was cut, so the next
        // line written, another site's or the next run's, starts a line of its own.
        if (!json_ && inLine_) line("\n");
        release();
        if (open_) finish("],\"code\":null}\n");
    } catch (const std::exception&) {
        // The output is gone; the failure that brought us here is the one to report.
    }
}
