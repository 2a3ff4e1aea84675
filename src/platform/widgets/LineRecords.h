// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane's record of each line: where its bytes lie and their shape, 8 bytes a
// line, in chunks of kChunk lines. The pane grows a chunk at a time, so adding a line
// never copies or refills the records before it, and dropping the oldest lines frees
// their chunks. A chunk is also where anything else kept per line or per run of lines
// belongs.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>

class LineRecords {
public:
    struct Record {
        std::uint32_t block = 0;  // counted from the first block ever allocated
        std::uint32_t offset = 0; // in the block, below kMaxOffset
        std::uint32_t shape = 0;  // the store's: length and kind
    };
    static constexpr std::size_t kChunk = 1024;
    // Offsets in a block. A line placed after others in a block lies below this; one at
    // offset 0 may be longer. Each line adds at most two blocks (placed, then moved when
    // it grows), so a chunk's lines lie within 2 * kChunk blocks of its first line's.
    static constexpr std::uint32_t kOffsetBits = 21;
    static constexpr std::size_t kMaxOffset = std::size_t(1) << kOffsetBits;

    void clear();
    // Inline: the pane adds one for every line it receives.
    void push(const Record& r);
    // Replaces the last record.
    void setBack(const Record& r);
    void dropFront(std::size_t count);
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Record operator[](std::size_t index) const;
    Record back() const { return (*this)[size_ - 1]; }

private:
    struct Chunk {
        std::uint32_t firstBlock = 0; // the block of the chunk's first line
        std::uint32_t places[kChunk]; // block - firstBlock << kOffsetBits | offset
        std::uint32_t shapes[kChunk];
    };
    static std::uint32_t placeOf(const Chunk& chunk, const Record& r) {
        return (r.block - chunk.firstBlock) << kOffsetBits | r.offset;
    }
    void addChunk(std::uint32_t firstBlock);

    std::deque<std::unique_ptr<Chunk>> chunks_;
    std::size_t first_ = 0; // where record 0 lies in the first chunk
    std::size_t size_ = 0;
    // The last chunk, and the records the chunks have room for: at hand for every push.
    Chunk* last_ = nullptr;
    std::size_t room_ = 0;
};

inline void LineRecords::push(const Record& r) {
    const std::size_t at = first_ + size_;
    if (at == room_) addChunk(r.block);
    // The next record always lies in the last chunk.
    Chunk& chunk = *last_;
    chunk.places[at % kChunk] = placeOf(chunk, r);
    chunk.shapes[at % kChunk] = r.shape;
    ++size_;
}
