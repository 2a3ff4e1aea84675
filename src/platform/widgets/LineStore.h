// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane's lines as received: bytes in large blocks and an 8-byte record a line
// (LineRecords), so a line costs little more than its bytes, and dropping the oldest
// lines frees their blocks. Lines are numbered from 0 (the oldest kept); ids count every
// line since the last clear, so a place in the text survives lines being dropped before it.
#include "platform/widgets/LineRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

class LineStore {
public:
    struct Line {
        std::string_view bytes;
        bool utf8 = false;     // UTF-8 rather than Windows-1252
        bool controls = false; // holds escapes or controls: the shown text differs
    };

    static constexpr std::size_t kBlockSize = LineRecords::kMaxOffset;
    // What the first bytes of a line cut to its end say.
    static constexpr std::string_view kCutMark = "[cut] ";

    LineStore() = default;
    LineStore(const LineStore&) = delete;
    LineStore& operator=(const LineStore&) = delete;

    void clear();
    // Returns the line's columns.
    std::size_t append(std::string_view bytes, bool utf8 = false);
    // Windows-1252 lines. Returns which of them has the most columns, and how many.
    std::pair<std::size_t, std::size_t> appendRun(std::span<const std::string_view> lines);
    // Adds bytes to the end of the last line (there must be one); returns its columns.
    std::size_t extendLast(std::string_view bytes);
    // Keeps the last line's last maxBytes at most (at least kCutMark's size), its first
    // bytes then kCutMark; the memory of what goes is given back. Returns its columns.
    std::size_t cutLast(std::size_t maxBytes);
    // Drops the count oldest lines (all when there are fewer).
    void dropOldest(std::size_t count);
    // How many of the oldest lines hold at least bytes between them (all when they
    // hold fewer).
    std::size_t oldestHolding(std::size_t bytes) const;

    std::size_t size() const { return records_.size(); }
    // The bytes of all lines.
    std::size_t bytes() const { return bytes_; }
    bool empty() const { return records_.empty(); }
    Line at(std::size_t index) const;
    // Characters of the shown text of line index.
    std::size_t columns(std::size_t index) const;
    // Whether line index lies after line index - 1 in the same block, so the two can be
    // read as one run of bytes (with what lies between them).
    bool follows(std::size_t index) const;
    // How many lines from index on, to last at most, are Windows-1252 lines without
    // controls that follow one another in one block, within maxBytes from the first's
    // start to the last's end: 0 when line index is none such, else at least 1.
    std::size_t plainRunFrom(std::size_t index, std::size_t last, std::size_t maxBytes) const;
    // Id of line 0; line i has id firstId() + i.
    std::uint64_t firstId() const { return firstId_; }

private:
    using Record = LineRecords::Record;
    class Block {
    public:
        explicit Block(std::size_t size);
        Block(Block&& other) noexcept;
        Block& operator=(Block&&) = delete;
        ~Block();
        char* bytes = nullptr;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    char* room(std::size_t length);
    // Appends a line whose controls are known; returns its columns.
    std::size_t appendShaped(std::string_view bytes, bool controls, bool utf8);
    // Copies a line in and notes its record; inline, as every received line is placed.
    void place(std::string_view bytes, std::uint32_t shape) {
        char* at = room(bytes.size());
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        records_.push(Record{tailNumber_, std::uint32_t(at - tail_->bytes), shape});
        bytes_ += bytes.size();
    }
    Block& blockOf(const Record& r) { return blocks_[r.block - firstBlock_]; }
    const Block& blockOf(const Record& r) const { return blocks_[r.block - firstBlock_]; }
    std::uint32_t lastBlock() const { return tailNumber_; }
    // A new last block.
    Block& addBlock(std::size_t size);
    // Makes room for bytes more at the end of the last line, which then lies at offset 0
    // of a block of its own when it has to move.
    Block& growLast(Record& r, std::size_t more);
    // The last line's columns once it is length bytes long, bytes of which were added.
    std::size_t recount(Record& r, std::size_t oldLength, std::string_view added);

    LineRecords records_;
    std::deque<Block> blocks_;
    // Columns of long lines whose shown text differs from their bytes, counted as they
    // grew: such a line is not read whole to tell them.
    std::unordered_map<std::uint64_t, std::size_t> longColumns_;
    std::uint32_t firstBlock_ = 0; // number of blocks_.front()
    // blocks_.back() and its number, at hand for every line added.
    Block* tail_ = nullptr;
    std::uint32_t tailNumber_ = 0;
    std::uint64_t firstId_ = 0;
    std::size_t bytes_ = 0;
};
