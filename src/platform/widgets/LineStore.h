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
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class LineStore {
public:
    struct Line {
        std::string_view bytes;
        bool utf8 = false;       // UTF-8 rather than Windows-1252
        bool controls = false;   // holds escapes or controls: the shown text differs
        std::size_t columns = 0; // characters of the shown text
    };

    static constexpr std::size_t kBlockSize = std::size_t(2) << 20;

    void clear();
    // Returns the line's columns.
    std::size_t append(std::string_view bytes, bool utf8 = false);
    // Windows-1252 lines, which when they lie in order within one buffer of at most
    // kBlockSize are copied with it in one piece. Returns which of them has the most
    // columns, and how many.
    std::pair<std::size_t, std::size_t> appendRun(std::span<const std::string_view> lines);
    // Adds bytes to the end of the last line (there must be one); returns its columns.
    std::size_t extendLast(std::string_view bytes);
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
    struct Record {
        std::uint32_t block;  // counted from the first block ever allocated
        std::uint32_t offset; // in the block
        std::uint32_t length;
        std::uint32_t shape; // columns << 2 | controls << 1 | utf8
    };
    struct Free {
        void operator()(char* p) const;
    };
    struct Block {
        std::unique_ptr<char, Free> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
    };

    char* room(std::size_t length);
    static std::uint32_t shapeOf(std::string_view bytes, bool utf8, std::size_t* columns);

    // Memory of a size the pane grows to in large steps: large pieces come as the
    // blocks do, so a growing vector of records is not faulted in 4 KiB at a time.
    template <typename T> struct LargeAllocator {
        using value_type = T;
        LargeAllocator() = default;
        template <typename U> LargeAllocator(const LargeAllocator<U>&) {}
        T* allocate(std::size_t n) { return static_cast<T*>(allocateLarge(n * sizeof(T))); }
        void deallocate(T* p, std::size_t n) { freeLarge(p, n * sizeof(T)); }
        bool operator==(const LargeAllocator&) const = default;
    };
    static void* allocateLarge(std::size_t bytes);
    static void freeLarge(void* p, std::size_t bytes);

    // The records in one vector, the dropped ones at its front until they are many: a
    // deque's small nodes cost an allocation every 32 lines.
    class Records {
    public:
        void clear() { all_.clear(), first_ = 0; }
        void push_back(const Record& r) { all_.push_back(r); }
        std::size_t size() const { return all_.size() - first_; }
        bool empty() const { return size() == 0; }
        Record& operator[](std::size_t i) { return all_[first_ + i]; }
        const Record& operator[](std::size_t i) const { return all_[first_ + i]; }
        const Record& front() const { return all_[first_]; }
        Record& back() { return all_.back(); }
        void dropFront(std::size_t count) {
            first_ += count;
            if (first_ < kCompactAt || first_ < all_.size() / 2) return;
            all_.erase(all_.begin(), all_.begin() + std::ptrdiff_t(first_));
            first_ = 0;
        }

    private:
        static constexpr std::size_t kCompactAt = 4096;
        std::vector<Record, LargeAllocator<Record>> all_;
        std::size_t first_ = 0;
    };

    Records records_;
    std::deque<Block> blocks_;
    std::uint32_t firstBlock_ = 0; // number of blocks_.front()
    std::uint64_t firstId_ = 0;
    std::size_t bytes_ = 0;
};
