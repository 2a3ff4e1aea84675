// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineSearch.h"

#include "platform/system/Win1252.h"
#include "platform/text/AnsiText.h"

#include <array>

namespace {

// Windows-1252 letters to their lower case, other bytes to themselves.
constexpr std::array<unsigned char, 256> kFold = [] {
    std::array<unsigned char, 256> fold{};
    for (int b = 0; b < 256; ++b)
        fold[b] = static_cast<unsigned char>(b);
    for (int b = 'A'; b <= 'Z'; ++b)
        fold[b] = static_cast<unsigned char>(b + 32);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) fold[b] = static_cast<unsigned char>(b + 32);
    fold[0x8A] = 0x9A; // Š
    fold[0x8C] = 0x9C; // Œ
    fold[0x8E] = 0x9E; // Ž
    fold[0x9F] = 0xFF; // Ÿ
    return fold;
}();

void foldInto(std::string_view bytes, std::string& out) {
    out.resize(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = char(kFold[static_cast<unsigned char>(bytes[i])]);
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
    if (!matchCase_) {
        foldInto(text, folded_);
        text = folded_;
    }
    for (std::size_t at = text.find(bytes_); at != std::string_view::npos;
         at = text.find(bytes_, at + bytes_.size()))
        found(int(at));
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
