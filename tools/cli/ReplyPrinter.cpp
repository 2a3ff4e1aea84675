// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplyPrinter.h"

#include "CliOutput.h"
#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A status text without its line end.
std::string withoutLineEnd(const std::string& status) {
    const size_t end = status.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : status.substr(0, end + 1);
}

} // namespace

ReplyPrinter::ReplyPrinter(std::FILE* out, bool json, bool keepColour)
    : out_(out), json_(json), keepColour_(keepColour) {}

QString ReplyPrinter::text(const std::string& status) const {
    const std::string line = withoutLineEnd(status);
    return fromBytes(keepColour_ ? line : AnsiShownText(line));
}

void ReplyPrinter::Begin(const std::string& command) {
    command_ = command;
    lines_ = QJsonArray();
}

void ReplyPrinter::Line(const std::string& status) {
    if (json_) {
        lines_.append(text(status));
        return;
    }
    WriteOutput(out_, text(status).toUtf8() + '\n');
}

void ReplyPrinter::End(int code) {
    if (json_) {
        const QJsonObject object{{"command", fromBytes(command_)}, {"code", code}, {"lines", lines_}};
        WriteOutput(out_, QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
    }
    // A script reading the output as it comes sees each reply once it is complete.
    FlushOutput(out_);
}
