// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ftp/ReplyFramer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kMaxCodeDigits = 10;

// A line beginning with a blank, or with "-" as its fourth character, is followed by
// another line of the same reply.
bool continuesReply(std::string_view line) {
    return (!line.empty() && line[0] == ' ') || (line.size() >= 4 && line[3] == '-');
}

std::string withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    return std::string(line);
}

} // namespace

int ReplyFramer::codeOf(std::string_view line) {
    std::int64_t code = 0;
    for (std::size_t i = 0; i < line.size() && i < kMaxCodeDigits; ++i) {
        if (line[i] < '0' || line[i] > '9') break;
        code = code * 10 + (line[i] - '0');
    }
    return code > INT_MAX ? INT_MAX : int(code);
}

void ReplyFramer::feed(std::string_view bytes) {
    if (offset_ > 0 && offset_ >= buffer_.size() / 2) {
        buffer_.erase(0, offset_);
        offset_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<FramedLines> ReplyFramer::next(std::size_t most) {
    ends_.clear();
    const std::size_t start = offset_;
    const std::size_t size = buffer_.size();
    const bool joins = midLine_;
    std::size_t at = offset_;
    bool completes = false;
    while (!completes && ends_.size() < most) {
        // A line, or the rest of a cut one, is searched for its end within the cap.
        const std::size_t limit = std::min(size, at + kMaxLine);
        const std::size_t from = at + scanned_;
        const void* lf = from < limit ? std::memchr(buffer_.data() + from, '\n', limit - from) : nullptr;
        if (lf) {
            const std::size_t end = std::size_t(static_cast<const char*>(lf) - buffer_.data()) + 1;
            completes = take(at, end - at, true);
            ends_.push_back(end - start);
            at = end;
            scanned_ = 0;
            continue;
        }
        if (limit - at < kMaxLine) {
            scanned_ = size - at;
            break;
        }
        // A line that has not ended within the cap: its piece goes on its own.
        if (!ends_.empty()) break;
        take(at, kMaxLine, false);
        at += kMaxLine;
        ends_.push_back(kMaxLine);
        offset_ = at;
        scanned_ = 0;
        return FramedLines{std::string_view(buffer_).substr(start, kMaxLine), ends_, joins, true,
                           std::nullopt};
    }
    if (ends_.empty()) return std::nullopt;
    offset_ = at;
    FramedLines lines{std::string_view(buffer_).substr(start, at - start), ends_, joins, false, std::nullopt};
    if (completes) lines.completes = reply_;
    return lines;
}

bool ReplyFramer::take(std::size_t from, std::size_t length, bool ended) {
    const std::string_view line = std::string_view(buffer_).substr(from, length);
    if (!midLine_) {
        // Within a reply only a closing code, a 4xx, can start another: the code of
        // every other line of a long reply is not read.
        const int code = !inReply_ || line.starts_with('4') ? codeOf(line) : 0;
        if (!inReply_ || (isClosingCode(code) && code != reply_.code)) {
            reply_ = FtpReply{code, withoutLineEnd(line)};
            inReply_ = true;
        }
        lineContinues_ = continuesReply(line);
    }
    midLine_ = !ended;
    if (!ended || lineContinues_) return false;
    inReply_ = false;
    return true;
}

std::optional<FramedLines> ReplyFramer::takePartial() {
    if (pending() == 0) return std::nullopt;
    const std::size_t start = offset_;
    const bool joins = midLine_;
    ends_.assign(1, pending());
    offset_ = buffer_.size();
    scanned_ = 0;
    midLine_ = false;
    inReply_ = false;
    return FramedLines{std::string_view(buffer_).substr(start), ends_, joins, false, std::nullopt};
}

void ReplyFramer::clear() {
    buffer_.clear();
    offset_ = 0;
    scanned_ = 0;
    midLine_ = false;
    inReply_ = false;
}
