// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/LineStore.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The lines a store should hold, beside the store, so every line can be checked.
struct Kept {
    LineStore store;
    std::vector<std::string> lines;

    void append(const std::string& line, bool utf8 = false) {
        store.append(line, utf8);
        lines.push_back(line);
    }
    void extendLast(const std::string& bytes) {
        store.extendLast(bytes);
        lines.back() += bytes;
    }
    void drop(std::size_t count) {
        store.dropOldest(count);
        lines.erase(lines.begin(), lines.begin() + std::ptrdiff_t(std::min(count, lines.size())));
    }
    void expectAll() const {
        ASSERT_EQ(store.size(), lines.size());
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(store.at(i).bytes, lines[i]) << "line " << i;
            bytes += lines[i].size();
        }
        EXPECT_EQ(store.bytes(), bytes);
    }
};

std::string numbered(std::size_t i, std::size_t length) {
    std::string line = std::to_string(i) + ":";
    line.resize(std::max(length, line.size()), char('a' + i % 26));
    return line;
}

TEST(LineStoreTest, LinesOfEverySizeAreKeptAcrossChunksAndBlocks) {
    // Short lines over several chunks of records and blocks, empty ones at a block's very
    // end, and lines longer than a block among them.
    const struct {
        std::size_t count;
        std::size_t length;
    } runs[] = {
        {3 * LineRecords::kChunk + 7, 60},
        {1, LineStore::kBlockSize - 60 * 10},
        {40, 0},
        {1, 3 * LineStore::kBlockSize + 5},
        {LineRecords::kChunk, 1},
        {2, LineStore::kBlockSize},
        {LineRecords::kChunk + 1, 300},
    };
    Kept kept;
    for (const auto& run : runs)
        for (std::size_t i = 0; i < run.count; ++i)
            kept.append(run.length == 0 ? std::string() : numbered(kept.lines.size(), run.length));
    kept.expectAll();
    for (const std::size_t drop : {std::size_t(5), LineRecords::kChunk, std::size_t(3000), std::size_t(1)}) {
        const std::uint64_t firstId = kept.store.firstId();
        kept.drop(drop);
        EXPECT_EQ(kept.store.firstId(), firstId + drop);
        kept.expectAll();
    }
}

TEST(LineStoreTest, ALineGrowsWhereverItLies) {
    // At a block's start (it grows in place), after other lines (it moves to a block of
    // its own), and with lines after it once it stopped growing.
    Kept kept;
    kept.append("first");
    for (int step = 0; step < 3; ++step) {
        kept.append("grows:");
        for (int piece = 0; piece < 40; ++piece)
            kept.extendLast(std::string(64 * 1024 + std::size_t(step), char('A' + piece % 26)));
        kept.append("after");
    }
    kept.expectAll();
    kept.drop(2);
    kept.expectAll();
}

TEST(LineStoreTest, ColumnsCountTheShownText) {
    const std::string longPlain(3 << 20, 'p');
    const struct {
        std::string line;
        bool utf8;
        std::vector<std::string> pieces;
        std::size_t columns;
    } cases[] = {
        {"plain", false, {}, 5},
        {"\x1b[31mred\x1b[0m", false, {}, 3},
        {"caf\xc3\xa9", true, {}, 4},
        {"\xf0\x9f\x98\x80", true, {}, 2},
        {"", false, {}, 0},
        // Long lines count as they grow: a plain one, one with a colour, one in UTF-8.
        {"x", false, {longPlain}, longPlain.size() + 1},
        {"\x1b[1m", false, {longPlain, "\x1b[0mend"}, longPlain.size() + 3},
        {"\xc3\xa9", true, {longPlain, "\xc3\xa9"}, longPlain.size() + 2},
    };
    LineStore store;
    for (const auto& c : cases) {
        store.append(c.line, c.utf8);
        for (const std::string& piece : c.pieces)
            store.extendLast(piece);
        EXPECT_EQ(store.columns(store.size() - 1), c.columns) << c.line;
    }
    // Kept for long lines, and gone with them.
    store.dropOldest(store.size() - 1);
    EXPECT_EQ(store.columns(0), longPlain.size() + 2);
}

TEST(LineStoreTest, ALineCutToItsEndKeepsItsLastBytesAndSaysSo) {
    const std::size_t kMax = 5 * LineStore::kBlockSize;
    const struct {
        const char* what;
        std::string before; // a line before it in the same block, or none
    } cases[] = {{"alone in its block", ""}, {"after another line", "before"}};
    for (const auto& c : cases) {
        LineStore store;
        if (!c.before.empty()) store.append(c.before);
        store.append("start");
        std::string whole = "start";
        for (int piece = 0; whole.size() <= kMax + LineStore::kBlockSize; ++piece) {
            const std::string bytes(64 * 1024, char('a' + piece % 26));
            store.extendLast(bytes);
            whole += bytes;
            store.cutLast(kMax);
            const std::string_view kept = store.at(store.size() - 1).bytes;
            ASSERT_LE(kept.size(), kMax) << c.what;
            if (whole.size() <= kMax) {
                ASSERT_EQ(kept, whole) << c.what;
                continue;
            }
            ASSERT_TRUE(kept.starts_with(LineStore::kCutMark)) << c.what;
            ASSERT_EQ(kept.substr(LineStore::kCutMark.size()),
                      std::string_view(whole).substr(whole.size() - kept.size() + LineStore::kCutMark.size()))
                << c.what;
            ASSERT_GE(kept.size(), kMax - 64 * 1024) << c.what;
        }
        EXPECT_EQ(store.bytes(), c.before.size() + store.at(store.size() - 1).bytes.size()) << c.what;
        EXPECT_EQ(store.columns(store.size() - 1), store.at(store.size() - 1).bytes.size()) << c.what;
    }
}

} // namespace
