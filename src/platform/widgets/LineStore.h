// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane's lines as received: bytes in large blocks and a 16-byte record a line,
// so a line costs little more than its bytes, and dropping the oldest lines frees their
// blocks. Lines are numbered from 0 (the oldest kept); ids count every line since the
// last clear, so a place in the text survives lines being dropped before it.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

class LineStore {
public:
    struct Line {
        std::string_view bytes;
        bool utf8 = false;       // UTF-8 rather than Windows-1252
        bool controls = false;   // holds escapes or controls: the shown text differs
        std::size_t columns = 0; // characters of the shown text
    };

    static constexpr std::size_t kBlockSize = std::size_t(1) << 20;

    void clear();
    // Returns the line's columns.
    std::size_t append(std::string_view bytes, bool utf8 = false);
    // Drops the count oldest lines (all when there are fewer).
    void dropOldest(std::size_t count);

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    Line at(std::size_t index) const;
    // Whether line index starts where line index - 1 ends, in the same block, so the two
    // can be read as one run of bytes.
    bool adjoins(std::size_t index) const;
    // Id of line 0; line i has id firstId() + i.
    std::uint64_t firstId() const { return firstId_; }

private:
    struct Record {
        std::uint32_t block;  // counted from the first block ever allocated
        std::uint32_t offset; // in the block
        std::uint32_t length;
        std::uint32_t shape; // columns << 2 | controls << 1 | utf8
    };
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    char* room(std::size_t length);

    std::deque<Record> records_;
    std::deque<Block> blocks_;
    std::uint32_t firstBlock_ = 0; // number of blocks_.front()
    std::uint64_t firstId_ = 0;
};
