// SPDX-License-Identifier: GPL-3.0-or-later
// Trimming of status texts and the bare goodbye code.
#include "session/StatusLine.h"

#include <gtest/gtest.h>

TEST(StatusLine, TrimsBlanksAndControlCharactersAtBothEndsButNotAColourCode) {
    const struct {
        std::string status, trimmed;
    } cases[] = {
        {"230 User logged in.\r\n", "230 User logged in."},
        {"  211 End \n", "211 End"},
        {std::string("\0\x1f 200-\t", 7), "200-"},
        {"200- | user  |  x  |\r\n", "200- | user  |  x  |"},  // blanks inside stay
        {"\xe9t\xe9\r\n", "\xe9t\xe9"},                        // bytes above 0x7f are text
        {" \x1b[1;31mred\x1b[0m\r\n", "\x1b[1;31mred\x1b[0m"}, // a colour code at the start stays
        {"\x1b\x1b[0m\r\n", "\x1b[0m"},                        // a lone escape does not
        {"\r\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(TrimStatus(c.status), c.trimmed);
    }
}

TEST(StatusLine, OnlyTheThreeCharacters221AreTheBareGoodbye) {
    EXPECT_TRUE(IsBareGoodbye("221"));
    for (const char* other : {"221 Goodbye.", "221-", "2210", "21", ""})
        EXPECT_FALSE(IsBareGoodbye(other)) << other;
}
