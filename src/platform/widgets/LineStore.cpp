// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineStore.h"

#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::uint32_t kUtf8 = 1;
constexpr std::uint32_t kControls = 2;
constexpr std::size_t kMaxColumns = (std::size_t(1) << 30) - 1;
// A line that grows in pieces has its columns counted anew, whole, up to this size;
// beyond it each piece's columns are added, which a tab or an escape cut between two
// pieces can put out by a little.
constexpr std::size_t kRecountUpTo = std::size_t(1) << 20;

// A block in whole huge pages where the system has them, and its pages taken in one call
// where it has not: either way the kernel hands the pane its memory a block at a time
// instead of a fault every 4 KiB, which costs a fast reply as much as reading it. A
// kernel without either leaves the pages to be faulted in as lines fill them.
char* allocate(std::size_t size) {
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    char* bytes = static_cast<char*>(std::aligned_alloc(kHugePage, size));
    if (!bytes) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(bytes, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    ::madvise(bytes, size, MADV_POPULATE_WRITE);
#endif
    return bytes;
}

std::size_t columnsOf(std::string_view shown, bool utf8) {
    if (!utf8) return shown.size();
    // UTF-16 units, as the pane counts columns: one per character, two from U+10000 on.
    std::size_t units = 0;
    for (char c : shown) {
        const unsigned char b = static_cast<unsigned char>(c);
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units;
}

} // namespace

void LineStore::Free::operator()(char* p) const {
    std::free(p);
}

void* LineStore::allocateLarge(std::size_t bytes) {
    return bytes < kBlockSize ? ::operator new(bytes) : allocate(bytes);
}

void LineStore::freeLarge(void* p, std::size_t bytes) {
    if (bytes < kBlockSize)
        ::operator delete(p);
    else
        std::free(p);
}

void LineStore::clear() {
    records_.clear();
    blocks_.clear();
    firstBlock_ = 0;
    firstId_ = 0;
    bytes_ = 0;
}

char* LineStore::room(std::size_t length) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < length) {
        const std::size_t size = std::max(length, kBlockSize);
        char* bytes = allocate(size);
        blocks_.push_back(Block{std::unique_ptr<char, Free>(bytes), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.used;
    block.used += length;
    return at;
}

std::uint32_t LineStore::shapeOf(std::string_view bytes, bool utf8, std::size_t* columns) {
    const AnsiBytes kind = utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
    // The quick test inline, so a line without controls, the usual case, costs no call.
    const bool controls = MayHoldAnsiControls(bytes, kind) && HasAnsiControls(bytes, kind);
    *columns = std::min(kMaxColumns, controls ? columnsOf(AnsiShownText(bytes, nullptr, kind), utf8)
                                              : columnsOf(bytes, utf8));
    return std::uint32_t(*columns << 2) | (controls ? kControls : 0) | (utf8 ? kUtf8 : 0);
}

std::size_t LineStore::append(std::string_view bytes, bool utf8) {
    std::size_t columns = 0;
    const std::uint32_t shape = shapeOf(bytes, utf8, &columns);
    char* at = room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    const Block& block = blocks_.back();
    records_.push_back(Record{std::uint32_t(firstBlock_ + blocks_.size() - 1),
                              std::uint32_t(at - block.bytes.get()), std::uint32_t(bytes.size()), shape});
    bytes_ += bytes.size();
    return columns;
}

std::pair<std::size_t, std::size_t> LineStore::appendRun(std::span<const std::string_view> lines) {
    std::pair<std::size_t, std::size_t> longest{0, 0};
    if (lines.empty()) return longest;
    const char* const from = lines.front().data();
    const char* const to = lines.back().data() + lines.back().size();
    bool inOrder = std::size_t(to - from) <= kBlockSize;
    for (std::size_t i = 1; inOrder && i < lines.size(); ++i)
        inOrder = lines[i].data() >= lines[i - 1].data() + lines[i - 1].size() && lines[i].data() <= to;
    if (!inOrder) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t columns = append(lines[i]);
            if (i == 0 || columns > longest.second) longest = {i, columns};
        }
        return longest;
    }
    // In one piece, with the bytes between the lines (their line ends), which costs a few
    // bytes a line and saves a copy each.
    char* at = room(std::size_t(to - from));
    std::memcpy(at, from, std::size_t(to - from));
    const std::uint32_t block = std::uint32_t(firstBlock_ + blocks_.size() - 1);
    const std::uint32_t base = std::uint32_t(at - blocks_.back().bytes.get());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t columns = 0;
        const std::uint32_t shape = shapeOf(lines[i], false, &columns);
        records_.push_back(Record{block, base + std::uint32_t(lines[i].data() - from),
                                  std::uint32_t(lines[i].size()), shape});
        bytes_ += lines[i].size();
        if (i == 0 || columns > longest.second) longest = {i, columns};
    }
    return longest;
}

std::size_t LineStore::extendLast(std::string_view bytes) {
    Record& r = records_.back();
    Block* block = &blocks_[r.block - firstBlock_];
    if (block->size - block->used < bytes.size()) {
        const std::size_t length = std::size_t(r.length) + bytes.size();
        const std::size_t size = std::max(kBlockSize, 2 * length);
        if (r.offset == 0) {
            // The line has the block to itself: it grows where it is.
            char* grown = static_cast<char*>(std::realloc(block->bytes.get(), size));
            if (!grown) throw std::bad_alloc();
            (void)block->bytes.release();
            block->bytes.reset(grown);
            block->size = size;
        } else {
            // Moved to a block of its own; what it leaves behind is freed with the lines
            // before it.
            const std::string_view line = at(records_.size() - 1).bytes;
            char* moved = allocate(size);
            std::memcpy(moved, line.data(), line.size());
            blocks_.push_back(Block{std::unique_ptr<char, Free>(moved), size, line.size()});
            block = &blocks_.back();
            r.block = std::uint32_t(firstBlock_ + blocks_.size() - 1);
            r.offset = 0;
        }
    }
    std::memcpy(block->bytes.get() + block->used, bytes.data(), bytes.size());
    block->used += bytes.size();
    r.length += std::uint32_t(bytes.size());
    bytes_ += bytes.size();
    const bool utf8 = r.shape & kUtf8;
    std::size_t columns = 0;
    if (r.length <= kRecountUpTo) {
        r.shape = shapeOf(at(records_.size() - 1).bytes, utf8, &columns);
        return columns;
    }
    const std::uint32_t piece = shapeOf(bytes, utf8, &columns);
    columns = std::min(kMaxColumns, std::size_t(r.shape >> 2) + columns);
    r.shape = std::uint32_t(columns << 2) | ((r.shape | piece) & kControls) | (r.shape & kUtf8);
    return columns;
}

std::size_t LineStore::oldestHolding(std::size_t bytes) const {
    std::size_t count = 0;
    for (std::size_t held = 0; held < bytes && count < records_.size(); ++count)
        held += records_[count].length;
    return count;
}

void LineStore::dropOldest(std::size_t count) {
    count = std::min(count, records_.size());
    for (std::size_t i = 0; i < count; ++i)
        bytes_ -= records_[i].length;
    records_.dropFront(count);
    firstId_ += count;
    // Blocks before the one that holds the oldest kept line are free.
    const std::uint32_t keepFrom =
        records_.empty() ? firstBlock_ + std::uint32_t(blocks_.size()) - 1 : records_.front().block;
    while (firstBlock_ < keepFrom && !blocks_.empty()) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

LineStore::Line LineStore::at(std::size_t index) const {
    const Record& r = records_[index];
    const Block& block = blocks_[r.block - firstBlock_];
    return Line{std::string_view(block.bytes.get() + r.offset, r.length), bool(r.shape & kUtf8),
                bool(r.shape & kControls), r.shape >> 2};
}

std::size_t LineStore::plainRunFrom(std::size_t index, std::size_t last, std::size_t maxBytes) const {
    const Record& first = records_[index];
    if (first.shape & (kUtf8 | kControls)) return 0;
    std::size_t end = index + 1;
    for (std::uint32_t reach = first.offset + first.length; end <= last; ++end) {
        const Record& r = records_[end];
        if (r.block != first.block || r.offset < reach || (r.shape & (kUtf8 | kControls)) ||
            r.offset + r.length - first.offset > maxBytes)
            break;
        reach = r.offset + r.length;
    }
    return end - index;
}

bool LineStore::follows(std::size_t index) const {
    if (index == 0 || index >= records_.size()) return false;
    const Record& before = records_[index - 1];
    const Record& r = records_[index];
    return r.block == before.block && r.offset >= before.offset + before.length;
}
