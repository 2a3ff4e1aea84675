// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineSearch.h"

#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <cstdint>
#include <cstring>

namespace {

// A Windows-1252 letter to its lower case, any other byte to itself; without branches or
// a table, so a loop of it becomes vector code.
std::uint8_t fold(std::uint8_t b) {
    const auto mask = [](bool set) { return std::uint8_t(-std::uint8_t(set)); };
    // A-Z, and À-Þ but ×; Š Œ Ž; Ÿ.
    const bool plus32 = (std::uint8_t(b - 'A') < 26) | ((std::uint8_t(b - 0xC0) < 31) & (b != 0xD7));
    const bool plus16 = (b == 0x8A) | (b == 0x8C) | (b == 0x8E);
    const bool plus96 = b == 0x9F;
    return std::uint8_t(b + (mask(plus32) & 32) + (mask(plus16) & 16) + (mask(plus96) & 96));
}

constexpr std::size_t kBlock = 16;

[[gnu::always_inline]] inline void foldBlock(const std::uint8_t* __restrict from,
                                             std::uint8_t* __restrict to) {
    for (std::size_t j = 0; j < kBlock; ++j)
        to[j] = fold(from[j]);
}

// In blocks of a fixed size, the last one through a copy, which the compiler turns into
// vector code already at -O2: finding on a large pane is mostly this fold.
void foldBytes(const std::uint8_t* from, std::uint8_t* to, std::size_t size) {
    std::size_t i = 0;
    for (; i + kBlock <= size; i += kBlock)
        foldBlock(from + i, to + i);
    if (i == size) return;
    std::uint8_t last[kBlock] = {}, folded[kBlock];
    std::memcpy(last, from + i, size - i);
    foldBlock(last, folded);
    std::memcpy(to + i, folded, size - i);
}

void foldInto(std::string_view bytes, std::string& out) {
    out.resize(bytes.size());
    foldBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()),
              reinterpret_cast<std::uint8_t*>(out.data()), bytes.size());
}

} // namespace

void LineSearch::setNeedle(const QString& needle, bool matchCase) {
    needle_ = needle;
    matchCase_ = matchCase;
    bytesUsable_ = isWin1252(needle);
    bytes_.clear();
    if (!bytesUsable_) return;
    bytes_ = toBytes(needle);
    if (!matchCase) foldInto(std::string(bytes_), bytes_);
}

template <class Found> void LineSearch::forEach(const LineStore::Line& line, Found found) const {
    if (needle_.isEmpty()) return;
    if (line.utf8) {
        const QString shown = QString::fromUtf8(
            line.controls ? AnsiShownText(line.bytes, nullptr, AnsiBytes::Utf8) : std::string(line.bytes));
        const Qt::CaseSensitivity cs = matchCase_ ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype at = shown.indexOf(needle_, 0, cs); at >= 0;
             at = shown.indexOf(needle_, at + needle_.size(), cs))
            found(int(at));
        return;
    }
    if (!bytesUsable_) return;
    std::string_view text = line.bytes;
    if (line.controls) {
        shown_ = AnsiShownText(line.bytes);
        text = shown_;
    }
    text = searchable(text);
    for (std::size_t at = text.find(bytes_); at != std::string_view::npos;
         at = text.find(bytes_, at + bytes_.size()))
        found(int(at));
}

std::string_view LineSearch::searchable(std::string_view run) const {
    if (matchCase_) return run;
    foldInto(run, folded_);
    return folded_;
}

std::vector<int> LineSearch::matchesIn(const LineStore::Line& line) const {
    std::vector<int> columns;
    forEach(line, [&columns](int column) { columns.push_back(column); });
    return columns;
}

std::size_t LineSearch::countIn(const LineStore::Line& line) const {
    std::size_t count = 0;
    forEach(line, [&count](int) { ++count; });
    return count;
}
