// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineRecords.h"

// Keeps records in fixed chunks, finding each by first_ plus its index: with first_ 1000, record
// 100 is slot 76 of chunk 1. Blocks are stored relative to their chunk's first, so readers add
// firstBlock back.
void LineRecords::clear() {
    chunks_.clear();
    last_ = nullptr;
    room_ = 0;
    first_ = 0;
    size_ = 0;
}

void LineRecords::addChunk(std::uint32_t firstBlock) {
    // Not zeroed: each record is written as its line comes.
    chunks_.push_back(std::make_unique_for_overwrite<Chunk>());
    last_ = chunks_.back().get();
    last_->firstBlock = firstBlock;
    room_ += kChunk;
}

void LineRecords::setBack(const Record& r) {
    const std::size_t at = first_ + size_ - 1;
    Chunk& chunk = *chunks_[at / kChunk];
    chunk.places[at % kChunk] = placeOf(chunk, r);
    chunk.shapes[at % kChunk] = r.shape;
}

LineRecords::Record LineRecords::operator[](std::size_t index) const {
    const std::size_t at = first_ + index;
    const Chunk& chunk = *chunks_[at / kChunk];
    const std::uint32_t place = chunk.places[at % kChunk];
    return Record{chunk.firstBlock + (place >> kOffsetBits), place & std::uint32_t(kMaxOffset - 1),
                  chunk.shapes[at % kChunk]};
}

void LineRecords::dropFront(std::size_t count) {
    if (count >= size_) return clear();
    first_ += count;
    size_ -= count;
    // With first_ at 3000, two chunks go and 952 remains. The last chunk stays, since a record is
    // left, so last_ remains valid.
    for (; first_ >= kChunk; first_ -= kChunk) {
        chunks_.pop_front();
        room_ -= kChunk;
    }
}
