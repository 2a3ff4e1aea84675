// SPDX-License-Identifier: GPL-3.0-or-later
// The summary a screen reader speaks as an exchange ends: the command's first two words,
// the last line and the count, or a failure's first line; nothing for the session's own.
#include "core/record/ReplySummary.h"
#include "platform/ftp/StatusLines.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Received lines handed on together, each with its line end.
void receive(ReplySummary& summary, const std::vector<std::string>& lines, bool joins = false) {
    std::string bytes;
    // Each entry is the offset just past a line's CR LF. For "200- one" and "200 two" the ends are
    // 10 and 19.
    std::vector<std::size_t> ends;
    for (const std::string& line : lines) {
        bytes += line + "\r\n";
        ends.push_back(bytes.size());
    }
    // With joins set, the first line handed over continues the last one of the call before.
    summary.take(TStatusLines(bytes, ends, joins, false));
}

void send(ReplySummary& summary, const std::string& line) {
    summary.take(TStatusLines(line, TStatusLines::Source::Sent));
}

} // namespace

// Success gives the last line and the count; a failure gives its first line and no count. The
// count runs over all deliveries: two lines and then one make 3.
TEST(ReplySummary, TellsTheCommandItsLastLineAndItsCountOrAFailuresFirstLine) {
    const struct {
        const char* name;
        const char* sent; // nullptr: nothing sent since the last summary
        // One inner list for each call of receive, so a case can split a reply over several
        // deliveries.
        std::vector<std::vector<std::string>> received;
        int code;
        std::string summary;
    } cases[] = {
        {"a reply of many lines",
         "SITE WHO",
         {{"200- | bob | SiteOP |", "200-"}, {"200 Command Successful."}},
         200,
         "SITE WHO: 200 Command Successful., 3 lines"},
        {"one line", "SITE NUKES", {{"200 Nothing nuked."}}, 200, "SITE NUKES: 200 Nothing nuked., 1 line"},
        {"a failure's first line",
         "SITE KICK bob",
         {{"500- No such user: bob", "500 Failed."}},
         500,
         "SITE KICK: 500- No such user: bob"},
        {"the arguments are never told",
         "SITE ADDUSER bob s3cret *@1.2.3.4",
         {{"200 User added."}},
         200,
         "SITE ADDUSER: 200 User added., 1 line"},
        {"colour codes dropped",
         "SITE WHO",
         {{"\x1b[1;33m200 Done.\x1b[0m"}},
         200,
         "SITE WHO: 200 Done., 1 line"},
        {"the keep-alive is not told", "NOOP", {{"200 NOOP ok."}}, 200, ""},
        {"nor the login", "PASS hidden", {{"230 User logged in."}}, 230, ""},
        {"nor the goodbye", "QUIT", {{"221 Goodbye."}}, 221, ""},
        {"nor the greeting, with nothing sent", nullptr, {{"220 ready."}}, 220, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case. The greeting case depends on it, since no command may have
        // been sent before.
        ReplySummary summary;
        if (c.sent) send(summary, c.sent);
        for (const auto& part : c.received)
            receive(summary, part);
        EXPECT_EQ(summary.finish(c.code), c.summary);
        // finish uses up what was gathered, so a second call with the same code has nothing to
        // tell.
        EXPECT_EQ(summary.finish(c.code), "") << "told twice";
    }
}

TEST(ReplySummary, TheRestOfALongLineIsNoLineOfItsOwn) {
    ReplySummary summary;
    send(summary, "SITE WHO");
    receive(summary, {"200- a long line, first piece"});
    // Three pieces have been handed over by now, but the first of this call belongs to the line
    // before it, so 2 lines are counted.
    receive(summary, {" and its rest", "200 Command Successful."}, true);
    EXPECT_EQ(summary.finish(200), "SITE WHO: 200 Command Successful., 2 lines");
}

// One object serves both commands, as in a running session. The second count must start again at 1
// instead of going on to 3, and the first command's name must be gone as well.
TEST(ReplySummary, EachCommandCountsItsOwnLines) {
    ReplySummary summary;
    send(summary, "SITE WHO");
    receive(summary, {"200- one", "200 two"});
    EXPECT_EQ(summary.finish(200), "SITE WHO: 200 two, 2 lines");
    send(summary, "SITE SWHO");
    receive(summary, {"200 three"});
    EXPECT_EQ(summary.finish(200), "SITE SWHO: 200 three, 1 line");
}
