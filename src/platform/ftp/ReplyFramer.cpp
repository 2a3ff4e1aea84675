// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ftp/ReplyFramer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

// Cuts a byte stream into lines and finds where each reply ends. feed() appends bytes, next()
// hands out whole lines up to the end of one reply, and take() judges each line and keeps the
// reply's code and text. The read position and the flags last between calls, so a line or a reply
// may arrive in pieces. The text handed out is a view of the buffer, to be used before the next
// feed() or clear().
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
    // Ten digits fit in 64 bits, so only this clamp is needed: "220-Hi" gives 220, "9999999999"
    // gives INT_MAX, and no leading digit gives 0.
    return code > INT_MAX ? INT_MAX : int(code);
}

void ReplyFramer::feed(std::string_view bytes) {
    const std::span<char> to = room(bytes.size());
    std::copy(bytes.begin(), bytes.end(), to.begin());
    commit(bytes.size());
}

std::span<char> ReplyFramer::room(std::size_t size) {
    keepHeld();
    if (offset_ > 0 && offset_ >= buffer_.size / 2) {
        std::memmove(buffer_.data.get(), buffer_.data.get() + offset_, buffer_.size - offset_);
        buffer_.size -= offset_;
        offset_ = 0;
    }
    if (buffer_.capacity - buffer_.size < size) {
        const std::size_t capacity = std::max(buffer_.size + size, 2 * buffer_.capacity);
        auto grown = std::make_unique_for_overwrite<char[]>(capacity);
        if (buffer_.size > 0) std::memcpy(grown.get(), buffer_.data.get(), buffer_.size);
        buffer_.data = std::move(grown);
        buffer_.capacity = capacity;
    }
    return {buffer_.data.get() + buffer_.size, size};
}

void ReplyFramer::commit(std::size_t got) {
    buffer_.size += got;
}

void ReplyFramer::hold() {
    holds_.push_back(kept_.size());
    heldInUse_ = true;
}

void ReplyFramer::release() {
    // What was kept aside since this hold began held its texts, or later ones.
    kept_.resize(holds_.back());
    holds_.pop_back();
    // The current storage still holds the enclosing hold's texts if none was kept aside
    // since that hold began.
    heldInUse_ = !holds_.empty() && kept_.size() == holds_.back();
}

std::size_t ReplyFramer::keptBytes() const {
    std::size_t bytes = 0;
    for (const Storage& storage : kept_)
        bytes += storage.buffer.capacity;
    return bytes;
}

void ReplyFramer::keepHeld() {
    if (!heldInUse_) return;
    heldInUse_ = false;
    Bytes rest;
    if (pending() > 0) {
        rest.data = std::make_unique_for_overwrite<char[]>(pending());
        std::memcpy(rest.data.get(), buffer_.data.get() + offset_, pending());
        rest.size = rest.capacity = pending();
    }
    kept_.push_back(Storage{std::move(buffer_), std::move(ends_)});
    buffer_ = std::move(rest);
    offset_ = 0;
    ends_ = {};
}

std::optional<FramedLines> ReplyFramer::next(std::size_t most) {
    keepHeld();
    ends_.clear();
    const std::size_t start = offset_;
    const std::size_t size = buffer_.size;
    const bool joins = midLine_;
    std::size_t at = offset_;
    bool completes = false;
    while (!completes && ends_.size() < most) {
        // A line, or the rest of a cut one, is searched for its end within the cap.
        const std::size_t limit = std::min(size, at + kMaxLine);
        const std::size_t from = at + scanned_;
        const void* lf = from < limit ? std::memchr(buffer_.data.get() + from, '\n', limit - from) : nullptr;
        if (lf) {
            const std::size_t end = std::size_t(static_cast<const char*>(lf) - buffer_.data.get()) + 1;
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
        return FramedLines{buffer_.view().substr(start, kMaxLine), ends_, joins, true, std::nullopt};
    }
    if (ends_.empty()) return std::nullopt;
    offset_ = at;
    FramedLines lines{buffer_.view().substr(start, at - start), ends_, joins, false, std::nullopt};
    if (completes) lines.completes = reply_;
    return lines;
}

bool ReplyFramer::take(std::size_t from, std::size_t length, bool ended) {
    const std::string_view line(buffer_.data.get() + from, length);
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
    keepHeld();
    const std::size_t start = offset_;
    const bool joins = midLine_;
    ends_.assign(1, pending());
    offset_ = buffer_.size;
    scanned_ = 0;
    midLine_ = false;
    inReply_ = false;
    return FramedLines{buffer_.view().substr(start), ends_, joins, false, std::nullopt};
}

void ReplyFramer::clear() {
    keepHeld();
    buffer_.size = 0;
    offset_ = 0;
    scanned_ = 0;
    midLine_ = false;
    inReply_ = false;
}
