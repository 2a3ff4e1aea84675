// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineStore.h"

#include "platform/text/AnsiText.h"
#include "platform/widgets/TextMemory.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies received lines into large blocks and keeps a record of block, offset and shape for each.
// Appending places a line in the tail block or a new one; extendLast and cutLast rework only the
// last line and then write its record back. Block numbers keep counting as old blocks go, so a
// block is found by subtracting firstBlock_. Columns are worked out from the bytes when asked for,
// except for long lines with UTF-8 or controls, whose counts are kept in longColumns_ by line id.
constexpr std::uint32_t kUtf8 = 1;
constexpr std::uint32_t kControls = 2;
// Also the greatest length that fits in a shape beside its two flag bits.
constexpr std::size_t kMaxColumns = (std::size_t(1) << 30) - 1;
// A line that grows in pieces has its columns counted anew, whole, up to this size;
// beyond it each piece's columns are added, which a tab or an escape cut between two
// pieces can put out by a little.
constexpr std::size_t kRecountUpTo = std::size_t(1) << 20;

// Five bytes with controls give 5 << 2 | 2 = 22, and 22 >> 2 gives the 5 back. A length of 2^30 or
// more would lose its top bits.
std::uint32_t shapeOf(std::size_t length, bool controls, bool utf8) {
    return std::uint32_t(length << 2) | (controls ? kControls : 0) | (utf8 ? kUtf8 : 0);
}
std::size_t lengthOf(std::uint32_t shape) {
    return shape >> 2;
}
bool isPlain(std::uint32_t shape) {
    return !(shape & (kUtf8 | kControls));
}

bool hasControls(std::string_view bytes, bool utf8) {
    const AnsiBytes kind = utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
    // The quick test inline, so a line without controls, the usual case, costs no call.
    return MayHoldAnsiControls(bytes, kind) && HasAnsiControls(bytes, kind);
}

std::size_t columnsOf(std::string_view shown, bool utf8) {
    if (!utf8) return shown.size();
    // UTF-16 units, as the pane counts columns: one per character, two from U+10000 on.
    std::size_t units = 0;
    for (char c : shown) {
        const unsigned char b = static_cast<unsigned char>(c);
        // Continuation bytes add nothing: C3 A9 counts 1, while F0 9F 98 80 counts 1 here and 1
        // more below, so 2.
        units += (b & 0xC0) != 0x80 ? 1 : 0;
        units += b >= 0xF0 ? 1 : 0;
    }
    return units;
}

std::size_t columnsOf(std::string_view bytes, bool utf8, bool controls) {
    const AnsiBytes kind = utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
    return std::min(kMaxColumns,
                    controls ? columnsOf(AnsiShownText(bytes, nullptr, kind), utf8) : columnsOf(bytes, utf8));
}

} // namespace

// The size kept is the rounded one, so the slack counts as room and release gets the same figure.
LineStore::Block::Block(std::size_t size_)
    : bytes(text_memory::allocate(size_)), size(text_memory::roundUp(size_)) {}

// The source gives up its pointer, so the memory keeps a single owner.
LineStore::Block::Block(Block&& other) noexcept : bytes(other.bytes), size(other.size), used(other.used) {
    other.bytes = nullptr;
}

LineStore::Block::~Block() {
    text_memory::release(bytes, size);
}

void LineStore::clear() {
    records_.clear();
    blocks_.clear();
    tail_ = nullptr;
    // Ids start again from 0, so a count left here would be taken for a new line's.
    longColumns_.clear();
    firstBlock_ = 0;
    firstId_ = 0;
    bytes_ = 0;
}

// A block larger than kBlockSize holds one long line and takes no other: the offsets of
// lines placed after others stay below kBlockSize.
char* LineStore::room(std::size_t length) {
    Block* block = tail_;
    // The check on used matters for an empty line: in a full block it would get offset 2^21, which
    // does not fit in a record's 21 offset bits.
    const bool fits =
        block && block->size == kBlockSize && block->used < kBlockSize && kBlockSize - block->used >= length;
    if (!fits) block = &addBlock(std::max(length, kBlockSize));
    char* at = block->bytes + block->used;
    block->used += length;
    return at;
}

LineStore::Block& LineStore::addBlock(std::size_t size) {
    tail_ = &blocks_.emplace_back(size);
    // With firstBlock_ 7 and three blocks, the new one is number 9.
    tailNumber_ = firstBlock_ + std::uint32_t(blocks_.size()) - 1;
    return *tail_;
}

std::size_t LineStore::append(std::string_view bytes, bool utf8) {
    return appendShaped(bytes, hasControls(bytes, utf8), utf8);
}

std::size_t LineStore::appendShaped(std::string_view bytes, bool controls, bool utf8) {
    place(bytes, shapeOf(bytes.size(), controls, utf8));
    if (!controls && !utf8) return bytes.size();
    const std::size_t columns = columnsOf(bytes, utf8, controls);
    // The line is already placed, so size() counts it: with firstId_ 100 and 5 lines its id is
    // 104.
    if (bytes.size() > kRecountUpTo) longColumns_[firstId_ + size() - 1] = columns;
    return columns;
}

std::pair<std::size_t, std::size_t> LineStore::appendRun(std::span<const std::string_view> lines) {
    std::pair<std::size_t, std::size_t> longest{0, 0};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t columns = appendShaped(lines[i], hasControls(lines[i], false), false);
        // On a tie the earlier line stays; an empty span returns {0, 0}.
        if (i == 0 || columns > longest.second) longest = {i, columns};
    }
    return longest;
}

LineStore::Block& LineStore::growLast(Record& r, std::size_t more) {
    Block* block = &blockOf(r);
    if (block->size - block->used >= more) return *block;
    const std::size_t length = lengthOf(r.shape);
    const std::size_t needed = length + more;
    // Grown in steps of an eighth: remapping moves no bytes, and what is taken beyond the
    // line stays small beside it.
    const std::size_t size = std::max(kBlockSize + 1, needed + needed / 8);
    if (r.offset == 0) {
        // The line has the block to itself: it grows where it is.
        block->bytes = text_memory::grow(block->bytes, block->size, size);
        block->size = text_memory::roundUp(size);
        return *block;
    }
    // Moved to a block of its own; what it leaves behind is freed with the lines before it.
    Block& moved = addBlock(size);
    // Adding to the end of a deque leaves its other elements in place, so block still points to
    // the old bytes.
    std::memcpy(moved.bytes, block->bytes + r.offset, length);
    moved.used = length;
    r.block = lastBlock();
    r.offset = 0;
    return moved;
}

std::size_t LineStore::recount(Record& r, std::size_t oldLength, std::string_view added) {
    const bool utf8 = r.shape & kUtf8;
    const std::size_t length = oldLength + added.size();
    const std::uint64_t id = firstId_ + size() - 1;
    std::size_t columns = 0;
    bool controls = false;
    if (length <= kRecountUpTo) {
        // Reads the line from its block, so extendLast must have copied the added bytes in before.
        const std::string_view whole(blockOf(r).bytes + r.offset, length);
        controls = hasControls(whole, utf8);
        columns = controls || utf8 ? columnsOf(whole, utf8, controls) : length;
    } else {
        const bool addedControls = hasControls(added, utf8);
        controls = (r.shape & kControls) || addedControls;
        // The stored record is still the old one, as extendLast calls setBack afterwards, so
        // columns() gives the count before this piece.
        columns = std::min(kMaxColumns, this->columns(size() - 1) + columnsOf(added, utf8, addedControls));
    }
    r.shape = shapeOf(length, controls, utf8);
    if (!isPlain(r.shape) && length > kRecountUpTo)
        longColumns_[id] = columns;
    else
        longColumns_.erase(id);
    return isPlain(r.shape) ? length : columns;
}

std::size_t LineStore::extendLast(std::string_view bytes) {
    Record r = records_.back();
    const std::size_t length = lengthOf(r.shape);
    Block& block = growLast(r, bytes.size());
    if (!bytes.empty()) std::memcpy(block.bytes + r.offset + length, bytes.data(), bytes.size());
    // Set outright rather than added to, as the line may just have moved to another block; the
    // last line's end is where the block's used part ends.
    block.used = r.offset + length + bytes.size();
    bytes_ += bytes.size();
    const std::size_t columns = recount(r, length, bytes);
    records_.setBack(r);
    return columns;
}

std::size_t LineStore::cutLast(std::size_t maxBytes) {
    // The mark overwrites the first bytes kept, so at least its 6 must remain. Cutting 10 bytes to
    // 8 leaves the mark and the last 2.
    maxBytes = std::max(maxBytes, kCutMark.size());
    Record r = records_.back();
    std::size_t length = lengthOf(r.shape);
    if (length <= maxBytes) return columns(size() - 1);
    const bool utf8 = r.shape & kUtf8, controls = r.shape & kControls;
    std::size_t columns = this->columns(size() - 1);
    Block& block = blockOf(r);
    std::size_t cut = length - maxBytes;
    const std::size_t pages = text_memory::roundUp(cut);
    // Rounding up can cut more than asked: with 4096-byte pages, 10000 bytes cut to 5000 lose 8192
    // and keep 1808. The mark must still fit in what is left.
    if (r.offset == 0 && pages + kCutMark.size() <= length) {
        // A line alone in its block gives back the pages before what it keeps.
        cut = pages;
        // Counted before the pages go. The min keeps the unsigned count from wrapping, as a piece
        // counted alone can differ from its share of the whole.
        columns -= std::min(columns, columnsOf(std::string_view(block.bytes, cut), utf8, controls));
        text_memory::releaseFront(block.bytes, cut);
        block.bytes += cut;
        block.size -= cut;
    } else {
        columns -=
            std::min(columns, columnsOf(std::string_view(block.bytes + r.offset, cut), utf8, controls));
        // The two ranges overlap when less is cut than kept, hence memmove.
        std::memmove(block.bytes + r.offset, block.bytes + r.offset + cut, length - cut);
    }
    block.used -= cut;
    length -= cut;
    bytes_ -= cut;
    std::memcpy(block.bytes + r.offset, kCutMark.data(), kCutMark.size());
    r.shape = shapeOf(length, controls, utf8);
    records_.setBack(r);
    const std::uint64_t id = firstId_ + size() - 1;
    if (!isPlain(r.shape) && length > kRecountUpTo) {
        longColumns_[id] = columns;
        return columns;
    }
    longColumns_.erase(id);
    // Short enough to count afresh from the stored record, which is why setBack comes first.
    return this->columns(size() - 1);
}

std::size_t LineStore::oldestHolding(std::size_t bytes) const {
    std::size_t count = 0;
    // For lines of 10, 20 and 30 bytes, asking for 25 gives 2; asking for 0 gives 0.
    for (std::size_t held = 0; held < bytes && count < records_.size(); ++count)
        held += lengthOf(records_[count].shape);
    return count;
}

void LineStore::dropOldest(std::size_t count) {
    count = std::min(count, records_.size());
    // Must run before the records and firstId_ move on, as it finds shapes and ids by the old
    // numbering.
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t shape = records_[i].shape;
        bytes_ -= lengthOf(shape);
        if (!isPlain(shape) && lengthOf(shape) > kRecountUpTo) longColumns_.erase(firstId_ + i);
    }
    records_.dropFront(count);
    firstId_ += count;
    // Blocks before the one that holds the oldest kept line are free.
    const std::uint32_t keepFrom = records_.empty() ? lastBlock() : records_[0].block;
    while (firstBlock_ < keepFrom && !blocks_.empty()) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

LineStore::Line LineStore::at(std::size_t index) const {
    const Record r = records_[index];
    // The bytes are a view into the block: extending, cutting or dropping lines can end it.
    return Line{std::string_view(blockOf(r).bytes + r.offset, lengthOf(r.shape)), bool(r.shape & kUtf8),
                bool(r.shape & kControls)};
}

std::size_t LineStore::columns(std::size_t index) const {
    const Record r = records_[index];
    if (isPlain(r.shape)) return lengthOf(r.shape);
    // at() throws when there is no entry, so whatever changes a line's length or flags must store
    // or erase its count by this same condition.
    if (lengthOf(r.shape) > kRecountUpTo) return longColumns_.at(firstId_ + index);
    const Line line = at(index);
    return columnsOf(line.bytes, line.utf8, line.controls);
}

std::size_t LineStore::plainRunFrom(std::size_t index, std::size_t last, std::size_t maxBytes) const {
    const Record first = records_[index];
    if (!isPlain(first.shape)) return 0;
    std::size_t end = index + 1;
    // Lines of 10, 20 and 5 bytes lying end to end, with maxBytes 30, give 2, as the third would
    // reach 35. The first line's own length is not held against maxBytes, and last must be a valid
    // index.
    for (std::size_t reach = first.offset + lengthOf(first.shape); end <= last; ++end) {
        const Record r = records_[end];
        if (r.block != first.block || r.offset < reach || !isPlain(r.shape) ||
            r.offset + lengthOf(r.shape) - first.offset > maxBytes)
            break;
        reach = r.offset + lengthOf(r.shape);
    }
    return end - index;
}

bool LineStore::follows(std::size_t index) const {
    if (index == 0 || index >= records_.size()) return false;
    const Record before = records_[index - 1];
    const Record r = records_[index];
    // A gap between the two is allowed, such as cutLast leaves none of but a moved line may.
    return r.block == before.block && r.offset >= before.offset + lengthOf(before.shape);
}
