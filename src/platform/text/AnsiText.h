// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// glftpd colours its replies with ANSI SGR sequences (ESC [ ... m). These functions turn a
// received line into the text to show and the colour runs over it. Plain C++ on bytes,
// with no Qt: the output pane draws with them and a console tool strips codes with them.
//
// The shown text drops every escape sequence (SGR, cursor moves, erase, titles) and every
// other control character, and turns a tab into blanks up to the next tab stop, so a
// colour code takes no column and box-drawn tables stay aligned.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

struct AnsiColor {
    enum Kind : std::uint8_t { Default, Indexed, Rgb };
    Kind kind = Default;
    std::uint32_t value = 0; // palette index 0..255, or 0xRRGGBB
    bool operator==(const AnsiColor&) const = default;
};

struct AnsiStyle {
    AnsiColor foreground;
    AnsiColor background;
    bool bold = false;
    bool operator==(const AnsiStyle&) const = default;
};

// A piece of the shown text in one style; begin and length count bytes of the shown text.
struct AnsiRun {
    std::size_t begin = 0;
    std::size_t length = 0;
    AnsiStyle style;
    bool operator==(const AnsiRun&) const = default;
};

inline constexpr std::size_t kAnsiTabStop = 8;

enum class AnsiBytes {
    // One character per byte (Windows-1252): its unassigned bytes 0x81, 0x8D, 0x8F,
    // 0x90 and 0x9D are C1 controls and are dropped too.
    SingleByte,
    // UTF-8: bytes from 0x80 on belong to characters and are kept.
    Utf8,
};

// The 16-byte blocks the quick test below reads.
namespace ansi_blocks {
constexpr std::size_t kBlock = 16;
// UTF-8 has no C1 bytes: they are looked for in single-byte text only.
inline bool C1Counts(AnsiBytes bytes) {
    return bytes == AnsiBytes::SingleByte;
}
#if defined(__SSE2__)
using Block = __m128i;
// Lanes set where the block at at may hold a control. Unsigned ranges are tested as
// min(b, top) == b, which SSE2 has an instruction for.
inline Block HitsOf(const char* at, bool c1) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8(0x1F)), b);
    __m128i hits = _mm_or_si128(low, _mm_cmpeq_epi8(b, _mm_set1_epi8(0x7F)));
    if (c1) {
        const __m128i high = _mm_sub_epi8(b, _mm_set1_epi8(char(0x81)));
        hits = _mm_or_si128(hits, _mm_cmpeq_epi8(_mm_min_epu8(high, _mm_set1_epi8(0x9D - 0x81)), high));
    }
    return hits;
}
inline Block Either(Block a, Block b) {
    return _mm_or_si128(a, b);
}
inline bool Any(Block hits) {
    return _mm_movemask_epi8(hits) != 0;
}
#else
using Block = unsigned char __attribute__((vector_size(kBlock)));
inline Block HitsOf(const char* at, bool c1) {
    Block b;
    std::memcpy(&b, at, sizeof b);
    const unsigned char c1Span = c1 ? 0x9D - 0x81 + 1 : 0;
    return Block((b < 0x20) | (b == 0x7F) | (Block(b - 0x81) < c1Span));
}
inline Block Either(Block a, Block b) {
    return a | b;
}
inline bool Any(Block hits) {
    std::uint64_t halves[2];
    std::memcpy(halves, &hits, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}
#endif
} // namespace ansi_blocks

// Whether line may hold a control, the quick test before the exact one: false for most
// lines, true for every line that holds one. It reads 16 bytes at a time in vector
// registers, so C1 stands for every byte from 0x81 to 0x9D there; it is inline for the
// output pane, which tests each received line with it. closer, handed the part of the
// line in a block that may hold a control, tells whether it does, so the exact test
// reads only such blocks byte by byte.
template <typename Closer> bool MayHoldAnsiControls(std::string_view line, AnsiBytes bytes, Closer closer) {
    using namespace ansi_blocks;
    const bool c1 = C1Counts(bytes);
    // A line shorter than a block is padded with blanks, which are no controls; in a
    // longer one the last block overlaps the one before it.
    if (line.size() < kBlock) {
        char padded[kBlock];
        std::memset(padded, ' ', kBlock);
        line.copy(padded, line.size());
        return Any(HitsOf(padded, c1)) && closer(line);
    }
    for (std::size_t i = 0; i + kBlock < line.size(); i += kBlock)
        if (Any(HitsOf(line.data() + i, c1)) && closer(line.substr(i, kBlock))) return true;
    const std::size_t last = line.size() - kBlock;
    return Any(HitsOf(line.data() + last, c1)) && closer(line.substr(last));
}

// The quick test alone: the blocks' hits gathered and looked at once.
inline bool MayHoldAnsiControls(std::string_view line, AnsiBytes bytes = AnsiBytes::SingleByte) {
    using namespace ansi_blocks;
    const bool c1 = C1Counts(bytes);
    if (line.size() < kBlock) return MayHoldAnsiControls(line, bytes, [](std::string_view) { return true; });
    Block hits = HitsOf(line.data() + line.size() - kBlock, c1);
    for (std::size_t i = 0; i + kBlock < line.size(); i += kBlock)
        hits = Either(hits, HitsOf(line.data() + i, c1));
    return Any(hits);
}

// True when the shown text differs from the line: it holds an escape, a control
// character or a tab.
bool HasAnsiControls(std::string_view line, AnsiBytes bytes = AnsiBytes::SingleByte);

// The shown text of line. runs, when given, receives the pieces of the shown text in
// order, each in the style in force there (neighbours in the same style merged); a line
// starts in the default style.
std::string AnsiShownText(std::string_view line, std::vector<AnsiRun>* runs = nullptr,
                          AnsiBytes bytes = AnsiBytes::SingleByte);

// The shown text with the SGR colour sequences left in place, for a terminal that draws
// the colours itself: of each, only the colour and weight codes (0-4, 22-24, 30-37, 39,
// 40-47, 49, 90-97, 100-107, 38 and 48 with 5 or 2), which the pane's styles follow too;
// a sequence with none of them goes, as every other escape sequence and control
// character goes from the shown text. The writer ends each line it wrote colours in
// with kAnsiReset, so no colour outlives its line.
std::string AnsiTerminalText(std::string_view line, AnsiBytes bytes = AnsiBytes::SingleByte);

inline constexpr std::string_view kAnsiReset = "\x1b[0m";

// How many bytes at the end of a piece of a longer line begin an escape sequence that
// the piece's end cuts off (0 when none does): a reader of the line in pieces holds them
// back for the next piece, so the sequence is read whole.
std::size_t AnsiCutOffTail(std::string_view piece);
