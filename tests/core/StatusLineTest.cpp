// SPDX-License-Identifier: GPL-3.0-or-later
// Trimming of status texts and the bare goodbye code.
#include "core/sites/StatusLine.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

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

TEST(StatusLine, ALineThatComesInPiecesIsTrimmedAsAWhole) {
    // Each text with whether it goes on with the last one's line and whether its own line
    // goes on; what shows is what the pane gets: "+" joins the line before, "|" marks
    // where the held blanks end.
    const struct {
        const char* name;
        std::vector<std::tuple<std::string, bool, bool>> texts;
        std::vector<std::string> shown;
    } cases[] = {
        {"whole lines", {{" 200 a \r\n", false, false}, {"221\r\n", false, false}}, {"200 a", "221!"}},
        {"blanks at a cut stay inside the line",
         {{"  200- a  ", false, true}, {" b  ", true, true}, {"c \r\n", true, false}},
         {"200- a", "+  | b", "+  |c"}},
        {"blanks that end the line go", {{"200- a ", false, true}, {"  \r\n", true, false}}, {"200- a", "+"}},
        {"leading blanks over several pieces",
         {{"   ", false, true}, {"  x", true, true}, {"\r\n", true, false}},
         {"", "+x", "+"}},
        {"a piece is never the bare goodbye", {{"221", false, true}, {"\r\n", true, false}}, {"221", "+"}},
        {"a text of its own between pieces starts a line",
         {{"200- a ", false, true}, {"SITE WHO", false, false}, {"rest \r\n", true, false}},
         {"200- a", "SITE WHO", "rest"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatusTrim trim;
        std::vector<std::string> shown;
        for (const auto& [text, joins, continues] : c.texts) {
            const StatusTrim::Part part = trim.next(text, joins, continues);
            std::string s = part.joins ? "+" : "";
            if (!part.held.empty()) s += std::string(part.held) + "|";
            s += std::string(part.text) + (part.bareGoodbye ? "!" : "");
            shown.push_back(s);
        }
        EXPECT_EQ(shown, c.shown);
    }
}
