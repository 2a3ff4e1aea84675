// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineStore.h"

#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint32_t kUtf8 = 1;
constexpr std::uint32_t kControls = 2;
constexpr std::size_t kMaxColumns = (std::size_t(1) << 30) - 1;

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

void LineStore::clear() {
    records_.clear();
    blocks_.clear();
    firstBlock_ = 0;
    firstId_ = 0;
}

char* LineStore::room(std::size_t length) {
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < length) {
        const std::size_t size = std::max(length, kBlockSize);
        // Not zeroed: the pages are taken as lines fill them.
        blocks_.push_back(Block{std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    Block& block = blocks_.back();
    char* at = block.bytes.get() + block.used;
    block.used += length;
    return at;
}

std::size_t LineStore::append(std::string_view bytes, bool utf8) {
    const AnsiBytes kind = utf8 ? AnsiBytes::Utf8 : AnsiBytes::SingleByte;
    const bool controls = HasAnsiControls(bytes, kind);
    const std::size_t columns =
        std::min(kMaxColumns,
                 controls ? columnsOf(AnsiShownText(bytes, nullptr, kind), utf8) : columnsOf(bytes, utf8));
    char* at = room(bytes.size());
    if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
    const Block& block = blocks_.back();
    records_.push_back(Record{std::uint32_t(firstBlock_ + blocks_.size() - 1),
                              std::uint32_t(at - block.bytes.get()), std::uint32_t(bytes.size()),
                              std::uint32_t(columns << 2) | (controls ? kControls : 0) | (utf8 ? kUtf8 : 0)});
    return columns;
}

void LineStore::dropOldest(std::size_t count) {
    count = std::min(count, records_.size());
    records_.erase(records_.begin(), records_.begin() + std::ptrdiff_t(count));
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

bool LineStore::adjoins(std::size_t index) const {
    if (index == 0 || index >= records_.size()) return false;
    const Record& before = records_[index - 1];
    const Record& r = records_[index];
    return r.block == before.block && r.offset == before.offset + before.length;
}
