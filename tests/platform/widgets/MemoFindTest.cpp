// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's find over many lines, which searches plain lines a run of bytes at a time:
// never across the end of a line, past near misses, across blocks and runs, past lines
// with colour codes, both ways and round both ends.
#include "platform/widgets/LineStore.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using At = std::pair<int, int>;

At found(TMemo& memo, int line, int column, bool backwards) {
    if (!memo.findFrom(line, column, backwards)) return {-1, -1};
    return *memo.selectedMatch();
}

} // namespace

TEST(MemoFind, NeverMatchesAcrossTheEndOfALine) {
    TMemo memo;
    memo.appendBytes("xa\nbx\nab\nxA\nBx");
    memo.setSearch("ab", false);
    EXPECT_EQ(found(memo, 0, 0, false), At(2, 0));
    EXPECT_EQ(found(memo, 2, 1, false), At(2, 0)); // round the end, back to the line itself
    EXPECT_EQ(found(memo, 2, 0, true), At(2, 0));
    memo.setSearch("xaB", false);
    EXPECT_EQ(found(memo, 0, 0, false), At(-1, -1));
}

TEST(MemoFind, PassesOverNearMissesToTheMatch) {
    // A place may start like the text, end like it, or overlap the match; the match may end
    // the last line.
    const struct {
        const char* lines;
        const char* text;
        At match;
    } cases[] = {
        {"x\nxababac", "abac", {1, 3}}, {"x\nabzcabc", "abc", {1, 4}},      {"x\nabxcabzc", "abzc", {1, 4}},
        {"x\naaaab", "aab", {1, 2}},    {"x\nab\nb\nzzab", "zzab", {3, 0}}, {"x\nab\nb\nzab", "ab", {1, 0}},
        {"x\nb\nzab", "ab", {2, 1}},
    };
    for (const auto& c : cases) {
        TMemo memo;
        memo.appendBytes(c.lines);
        memo.setSearch(c.text, true);
        // From the first line, so the lines after it are searched as one run.
        EXPECT_EQ(found(memo, 0, 0, false), c.match) << c.lines << " / " << c.text;
    }
}

TEST(MemoFind, FindsOverManyBlocksBothWaysAndRoundBothEnds) {
    // Lines of 60 bytes over several of the store's blocks and many runs; the text on one
    // plain line, on one inside colour codes, and on the first and last line.
    const int lines = int(4 * LineStore::kBlockSize / 61);
    const int plain = lines / 3, coloured = 2 * lines / 3;
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        std::string line = "200-| user " + std::to_string(i) + " | siteops |";
        line.resize(60, '.');
        if (i == plain) line.replace(20, 6, "NEEDLE");
        if (i == coloured) line.replace(20, 17, "\x1b[31mne\x1b[1medle\x1b[0m");
        if (i == 0 || i == lines - 1) line.replace(40, 6, "needle");
        bytes += line + (i + 1 < lines ? "\n" : "");
    }
    TMemo memo;
    memo.appendBytes(bytes);
    ASSERT_EQ(memo.lineCount(), lines);
    memo.setSearch("needle", false);
    const struct {
        At from;
        bool backwards;
        At match;
    } cases[] = {
        {{0, 41}, false, {plain, 20}},
        {{plain, 21}, false, {coloured, 20}}, // columns of the shown text
        {{coloured, 21}, false, {lines - 1, 40}},
        {{lines - 1, 41}, false, {0, 40}}, // from the last line round to the first
        {{0, 40}, true, {lines - 1, 40}},  // and back
        {{lines - 1, 40}, true, {coloured, 20}},
        {{coloured, 20}, true, {plain, 20}},
        {{plain, 20}, true, {0, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(memo, c.from.first, c.from.second, c.backwards), c.match)
            << c.from.first << "," << c.from.second << (c.backwards ? " backwards" : "");
    memo.setSearch("needle", true);
    EXPECT_EQ(found(memo, 1, 0, false), At(coloured, 20));
    memo.setSearch("needles", false);
    EXPECT_EQ(found(memo, 1, 0, false), At(-1, -1));
}

TEST(MemoFind, LinesTakenInARunAreFoundAndCountedWithoutWhatLayBetweenThem) {
    // As a reply's lines come: views into one buffer, with the line ends and the blanks
    // trimmed off between them, which a match must not reach into.
    const std::string buffer = "ab \r\nab ab\r\n xab\r\n";
    const std::string_view b(buffer);
    const std::vector<std::string_view> lines{b.substr(0, 2), b.substr(5, 5), b.substr(13, 3)};
    TMemo memo;
    memo.appendLines(lines);
    ASSERT_EQ(memo.lineCount(), 3);
    EXPECT_EQ(memo.line(1), "ab ab");
    qint64 counted = -1;
    QObject::connect(&memo, &TMemo::searchCounted, [&counted](qint64, qint64 total) { counted = total; });
    const struct {
        const char* text;
        At first;
        qint64 count;
    } cases[] = {
        {"ab", {0, 0}, 4},    {"b a", {1, 1}, 1},
        {"ab ", {1, 0}, 1}, // not the first line's, whose blank was trimmed off
        {"b\r", {-1, -1}, 0}, {"b x", {-1, -1}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        counted = -1;
        memo.setSearch(c.text, true);
        EXPECT_EQ(found(memo, 0, 0, false), c.first);
        for (int turns = 0; counted < 0 && turns < 1000; ++turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(counted, c.count);
    }
}

TEST(MemoFind, TheCountAfterAFindHoldsEveryMatchWhereverTheFindStarted) {
    // The find passes over lines without a match, which the count then need not read
    // again: matches before the column it started from, on the line it started from, on
    // lines before it (reached round the end), and on lines that come after it.
    TMemo memo;
    memo.appendBytes("a x\nb\nc x x\nd\ne x\nf");
    qint64 current = -1, total = -1;
    QObject::connect(&memo, &TMemo::searchCounted, [&](qint64 c, qint64 t) { current = c, total = t; });
    const auto count = [&] {
        current = total = -1;
        for (int turns = 0; total < 0 && turns < 1000; ++turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return std::pair(current, total);
    };
    const struct {
        const char* text;
        At from;
        At match;
        std::pair<qint64, qint64> counted;
    } cases[] = {
        {"x", {0, 0}, {0, 2}, {1, 4}},
        {"x", {2, 3}, {2, 4}, {3, 4}}, // one before the column on the line itself
        {"x", {3, 0}, {4, 2}, {4, 4}}, // the lines before the line it starts from
        {"x", {5, 0}, {0, 2}, {1, 4}}, // round the end
        {"x", {2, 5}, {4, 2}, {4, 4}}, // past the line's last match
        {"c", {3, 0}, {2, 0}, {1, 1}}, // only before it, reached round the end
        {"zz", {2, 1}, {-1, -1}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.from.first) + "," +
                     std::to_string(c.from.second));
        memo.setSearch(c.text, true);
        EXPECT_EQ(found(memo, c.from.first, c.from.second, false), c.match);
        EXPECT_EQ(count(), c.counted);
    }
    // Lines that come after the find are counted too, and so are lines the find passed
    // over once a later find starts elsewhere.
    memo.setSearch("x", true);
    ASSERT_EQ(found(memo, 3, 0, false), At(4, 2));
    memo.appendBytes("g x x");
    EXPECT_EQ(count().second, 6);
    ASSERT_EQ(found(memo, 0, 0, false), At(0, 2));
    const std::pair<qint64, qint64> first{1, 6};
    EXPECT_EQ(count(), first);
}
