// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ftp/ReplyFramer.h"

#include <climits>
#include <cstdint>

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

std::optional<FramedLine> ReplyFramer::next() {
    const std::size_t available = buffer_.size() - offset_;
    const std::size_t window = available < kMaxLine ? available : kMaxLine;
    const std::size_t lf = buffer_.find('\n', offset_ + scanned_);
    if (lf != std::string::npos && lf - offset_ < window) return take(lf - offset_ + 1, true);
    if (available >= kMaxLine) return take(kMaxLine, false);
    scanned_ = available;
    return std::nullopt;
}

FramedLine ReplyFramer::take(std::size_t length, bool ended) {
    FramedLine line{std::string_view(buffer_).substr(offset_, length), std::nullopt};
    offset_ += length;
    scanned_ = 0;
    if (!midLine_) {
        const int code = codeOf(line.text);
        if (!inReply_ || (isClosingCode(code) && code != reply_.code)) {
            reply_ = FtpReply{code, withoutLineEnd(line.text)};
            inReply_ = true;
        }
        lineContinues_ = continuesReply(line.text);
    }
    midLine_ = !ended;
    if (ended && !lineContinues_) {
        line.completes = reply_;
        inReply_ = false;
    }
    return line;
}

void ReplyFramer::clear() {
    buffer_.clear();
    offset_ = 0;
    scanned_ = 0;
    midLine_ = false;
    inReply_ = false;
}
