// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/ReplySummary.h"

#include "platform/ftp/StatusLines.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Commands whose exchanges belong to the session itself, not to the operator's command.
const std::array<std::string_view, 4> kUntold = {"USER", "PASS", "NOOP", "QUIT"};

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// The line's first two words: "SITE WHO" of "SITE WHO", "SITE KICK" of "SITE KICK bob".
std::string firstWords(std::string_view line) {
    line = withoutLineEnd(line);
    std::size_t end = line.find(' ');
    if (end != std::string_view::npos) end = line.find(' ', end + 1);
    return std::string(line.substr(0, end));
}

std::string shown(std::string_view line) {
    return AnsiShownText(withoutLineEnd(line));
}

} // namespace

void ReplySummary::take(const TStatusLines& lines) {
    switch (lines.source()) {
    case TStatusLines::Source::Sent:
        command_ = firstWords(lines[0]);
        first_.clear();
        last_.clear();
        lines_ = 0;
        return;
    case TStatusLines::Source::Notice:
        return;
    case TStatusLines::Source::Received:
        break;
    }
    // The rest of a long line that came in pieces is no line of its own.
    const std::size_t from = lines.joins() ? 1 : 0;
    if (from >= lines.size()) return;
    // Only the first and the last line are shown: a reply of millions of lines passes here.
    if (lines_ == 0) first_ = shown(lines[from]);
    last_ = shown(lines[lines.size() - 1]);
    lines_ += int(lines.size() - from);
}

std::string ReplySummary::finish(int code) {
    std::string command;
    command.swap(command_);
    const std::string_view word = std::string_view(command).substr(0, command.find(' '));
    if (command.empty() || std::find(kUntold.begin(), kUntold.end(), word) != kUntold.end()) return {};
    if (code >= 400 && code <= 599) return command + ": " + first_;
    return command + ": " + last_ + ", " + std::to_string(lines_) + (lines_ == 1 ? " line" : " lines");
}
