// SPDX-License-Identifier: GPL-3.0-or-later
// Finding in stored lines: letter case folded over all of Windows-1252, colour codes not
// searched, matches counted without overlap.
#include "platform/widgets/LineSearch.h"
#include "platform/system/Win1252.h"

#include <gtest/gtest.h>
#include <string>

namespace {

std::vector<int> find(const std::string& line, const std::string& needle, bool matchCase = false) {
    LineStore store;
    store.append(line);
    LineSearch search;
    search.setNeedle(fromBytes(needle), matchCase);
    return search.matchesIn(store.at(0));
}

} // namespace

TEST(LineSearch, IgnoringCaseFoldsEveryWindows1252LetterAndNothingElse) {
    // Each byte with a lower case against it, found both ways in a line longer than a block.
    std::string upper, lower;
    for (int b = 'A'; b <= 'Z'; ++b)
        upper += char(b), lower += char(b + 32);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) upper += char(b), lower += char(b + 32);
    upper += "\x8a\x8c\x8e\x9f", lower += "\x9a\x9c\x9e\xff";
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const std::string pad(17, '.');
        EXPECT_EQ(find(pad + upper[i] + pad, std::string(1, lower[i])), std::vector<int>{17}) << i;
        EXPECT_EQ(find(pad + lower[i] + pad, std::string(1, upper[i])), std::vector<int>{17}) << i;
        EXPECT_TRUE(find(pad + upper[i] + pad, std::string(1, lower[i]), true).empty()) << i;
    }
    // Bytes that are not letters, or have no other case, stay as they are.
    for (const char* pair : {"\xd7\xf7", "\xdf\xdf", "@`", "[{", "\x80\xa0", "\xbc\xdc"}) {
        const std::string line(1, pair[0]);
        EXPECT_EQ(find(line, std::string(1, pair[1])).size(), size_t(pair[0] == pair[1])) << pair;
    }
}

TEST(LineSearch, FindsInTheShownTextWithoutOverlap) {
    const struct {
        std::string line, needle;
        std::vector<int> columns;
    } cases[] = {
        {"200- | \x1b[1;32mUser1\x1b[0m | user2 |", "user", {7, 15}}, // columns of the shown text
        {"200- \x1b[31m", "31m", {}},                                 // codes are not text
        {"aaaa", "aa", {0, 2}},
        {"", "a", {}},
        {"abc", "", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(c.line, c.needle), c.columns) << c.line;
}
