// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Cuts the bytes of an FTP control connection into status texts and replies. No I/O:
// bytes go in, lines and the replies they complete come out, so every way a server can
// split, fold or interrupt its answers is testable with plain data.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct FtpReply {
    int code = 0;     // leading digits of the first line, at most 10 (0 when none)
    std::string text; // the first line without its line end
};

// Status texts handed on at once: whole received lines, each with its line end, one
// after another; or one piece of a line too long to hold, whose rest follows.
struct FramedLines {
    // Points into the framer: valid until its next feed or clear.
    std::string_view text;
    // Where each line ends in text, in order.
    std::span<const std::size_t> ends;
    // The first line goes on with the piece handed on before it.
    bool joins = false;
    // The last line is one piece of a longer one: the next status text goes on with it.
    bool piece = false;
    // Set when the last line ends a reply.
    std::optional<FtpReply> completes;
};

class ReplyFramer {
public:
    // A line that has not ended by then is handed on in pieces of this size.
    static constexpr std::size_t kMaxLine = 64 * 1024;

    // Appends received bytes. Callers feed at most a few pieces before pulling lines,
    // so what is held stays bounded.
    void feed(std::string_view bytes);
    // Room for up to size received bytes at the end, to read into; commit(got) then
    // appends the first got of them, as feed would.
    std::span<char> room(std::size_t size);
    void commit(std::size_t got);
    // The texts and line ends handed on so far stay where they are until the matching
    // release: a handler of them may read on meanwhile (a nested wait), and what that
    // feeds and frames goes to storage of its own. Holds nest; what an inner hold kept
    // aside goes at its release, so a long nested wait keeps no more than the outer
    // hold's texts.
    void hold();
    void release();
    // Bytes kept aside for the holds under way.
    std::size_t keptBytes() const;
    // The whole lines available, at most most of them, up to and including the one that
    // ends a reply; or the next piece of a line too long to hold; or nothing until more
    // bytes arrive.
    std::optional<FramedLines> next(std::size_t most = SIZE_MAX);
    // The bytes of a line that has not ended, handed on as they are, as a whole line; the
    // reply they were part of ends with them, so what comes next begins a reply of its
    // own. Nothing when no such bytes are held. For the moment a command is sent: a
    // server's stray text before it must not join the reply to it.
    std::optional<FramedLines> takePartial();
    // Throws away unread bytes and any reply in progress.
    void clear();
    // Bytes fed but not yet handed on as a status text.
    std::size_t pending() const { return buffer_.size - offset_; }
    // A reply has begun, in bytes fed or lines handed on, and has not ended yet.
    bool replyUnderWay() const { return inReply_ || pending() > 0; }

    // Reply code of one line: its leading digits, at most ten of them.
    static int codeOf(std::string_view line);
    // A server that is going away says so with these, even in the middle of another reply.
    static bool isClosingCode(int code) { return code == 421 || code == 426; }

private:
    // Notes the line (or piece) from..from+length; true when it ends a reply.
    bool take(std::size_t from, std::size_t length, bool ended);

    // Before anything changes storage that a hold keeps: moves it aside, so what was
    // handed on stays, and goes on in fresh storage with the bytes not yet handed on.
    void keepHeld();

    // Received bytes, grown without being filled first (a read fills them); a move keeps
    // them in place.
    struct Bytes {
        std::unique_ptr<char[]> data;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::string_view view() const { return {data.get(), size}; }
    };
    struct Storage {
        Bytes buffer;
        std::vector<std::size_t> ends;
    };
    Bytes buffer_;
    std::size_t offset_ = 0;  // start of the bytes not yet handed on
    std::size_t scanned_ = 0; // bytes from offset_ on known to hold no line feed
    std::vector<std::size_t> ends_;
    // The line being read, when earlier pieces of it were already handed on, and
    // whether its beginning said the reply goes on after it.
    bool midLine_ = false;
    bool lineContinues_ = false;
    // The reply being read.
    bool inReply_ = false;
    FtpReply reply_;
    // For each hold under way, how many storages were kept aside when it began.
    std::vector<std::size_t> holds_;
    bool heldInUse_ = false; // the current storage holds what a hold keeps
    std::vector<Storage> kept_;
};
