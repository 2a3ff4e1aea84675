// SPDX-License-Identifier: GPL-3.0-or-later
// Framing of received bytes into status texts and replies.
#include "platform/ftp/ReplyFramer.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// What the framer hands on, in order: "L:" a status text, "R:" the reply it completes.
std::vector<std::string> frame(ReplyFramer& framer, const std::vector<std::string>& reads) {
    std::vector<std::string> out;
    for (const auto& bytes : reads) {
        // One feed can complete several replies, so next() is called until it returns nothing;
        // what is left then is an unfinished line, which waits for the following read.
        framer.feed(bytes);
        while (auto lines = framer.next()) {
            // Each entry of ends is the offset just past a line's end within text, so a line runs
            // from the previous entry to its own. For "200-a\r\n200 end\r\n" ends holds 7 and 16,
            // giving the ranges 0 to 7 and 7 to 16.
            for (std::size_t i = 0, from = 0; i < lines->ends.size(); from = lines->ends[i++])
                out.push_back("L:" + std::string(lines->text.substr(from, lines->ends[i] - from)));
            // The reply goes in after the lines of its run, so the expected lists also pin that a
            // reply is reported no earlier than its last line.
            if (lines->completes)
                out.push_back("R:" + std::to_string(lines->completes->code) + ":" + lines->completes->text);
        }
    }
    return out;
}

// Starts from a fresh framer, so no unfinished line or open reply carries over from one call to
// another.
std::vector<std::string> frame(const std::vector<std::string>& reads) {
    ReplyFramer framer;
    return frame(framer, reads);
}

struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::vector<std::string> expected;
};

} // namespace

TEST(ReplyFramer, FramesRepliesAsServersSendThem) {
    // A line goes on with the reply when its fourth character is "-" or it begins with a blank;
    // other lines end it, even short, empty or bare-code ones. The reply takes code and text from
    // its first line, hence 123 for "123-x" closed by "456 y". A line with code 421 or 426 is the
    // exception: it drops the reply in progress and begins one of its own, so the 200 before it
    // yields no "R:" entry.
    const Case cases[] = {
        {"one line", {"220 ready\r\n"}, {"L:220 ready\r\n", "R:220:220 ready"}},
        {"split across reads", {"22", "0 rea", "dy\r", "\n"}, {"L:220 ready\r\n", "R:220:220 ready"}},
        {"banner of 230- lines",
         {"230-Welcome\r\n230- to the site\r\n230 User logged in.\r\n"},
         {"L:230-Welcome\r\n", "L:230- to the site\r\n", "L:230 User logged in.\r\n", "R:230:230-Welcome"}},
        {"lines beginning with a blank",
         {"211-Features\r\n MDTM\r\n SIZE\r\n211 End\r\n"},
         {"L:211-Features\r\n", "L: MDTM\r\n", "L: SIZE\r\n", "L:211 End\r\n", "R:211:211-Features"}},
        {"blank-led first line", {" hello\r\n200 ok\r\n"}, {"L: hello\r\n", "L:200 ok\r\n", "R:0: hello"}},
        {"bare 221 after 221- Goodbye",
         {"221- Goodbye\r\n221\r\n"},
         {"L:221- Goodbye\r\n", "L:221\r\n", "R:221:221- Goodbye"}},
        {"glftpd SITE reply with a bare 200-",
         {"200- user1\r\n200-\r\n200 Command Successful.\r\n"},
         {"L:200- user1\r\n", "L:200-\r\n", "L:200 Command Successful.\r\n", "R:200:200- user1"}},
        {"CR-less lines", {"230-Hi\n230 OK\n"}, {"L:230-Hi\n", "L:230 OK\n", "R:230:230-Hi"}},
        {"a line ending differs from its code",
         {"123-x\r\n456 y\r\n"},
         {"L:123-x\r\n", "L:456 y\r\n", "R:123:123-x"}},
        {"short and empty lines end a reply", {"22\r\n\r\n"}, {"L:22\r\n", "R:22:22", "L:\r\n", "R:0:"}},
        {"two replies in one read",
         {"331 Password required.\r\n230 Logged in.\r\n"},
         {"L:331 Password required.\r\n", "R:331:331 Password required.", "L:230 Logged in.\r\n",
          "R:230:230 Logged in."}},
        {"421 in the middle of another reply",
         {"200- part one\r\n421 Timeout (900 seconds): closing control connection.\r\n"},
         {"L:200- part one\r\n", "L:421 Timeout (900 seconds): closing control connection.\r\n",
          "R:421:421 Timeout (900 seconds): closing control connection."}},
        {"426 opening a multi-line reply mid-reply",
         {"200- a\r\n426-Aborted\r\n426 Done\r\n"},
         {"L:200- a\r\n", "L:426-Aborted\r\n", "L:426 Done\r\n", "R:426:426-Aborted"}},
        {"a longer code that begins 426 closes nothing",
         {"200-a\r\n4260 x\r\n200 end\r\n"},
         {"L:200-a\r\n", "L:4260 x\r\n", "R:200:200-a", "L:200 end\r\n", "R:200:200 end"}},
        {"a multi-line 421 of its own",
         {"421-Going down\r\n421 Bye\r\n"},
         {"L:421-Going down\r\n", "L:421 Bye\r\n", "R:421:421-Going down"}},
        {"incomplete line waits", {"220 rea"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame(c.reads), c.expected);
    }
}

// Digits after the tenth are ignored, so "12345678901" gives 1234567890. Ten digits can still
// exceed an int, and then the code stops at INT_MAX instead of overflowing. A line that does not
// begin with a digit, a leading blank included, has code 0.
TEST(ReplyFramer, ReplyCodeIsAtMostTenLeadingDigits) {
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"230 ok", 230},
        {"230-", 230},
        {"abc", 0},
        {"", 0},
        {" 230", 0},
        {"12345678901 x", 1234567890},
        {"9999999999", INT_MAX},
        {"007 x", 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ReplyFramer::codeOf(c.line), c.code);
    }
}

TEST(ReplyFramer, LineThatNeverEndsIsHandedOnInBoundedPieces) {
    ReplyFramer framer;
    // 256 chunks of 4096 bytes make 1048576 bytes; handed on in 16 pieces, that is 65536 bytes a
    // piece, so a piece is filled by exactly 16 chunks and nothing is left over at the end.
    const std::string chunk(4096, 'x');
    size_t handedOn = 0;
    int pieces = 0;
    for (int i = 0; i < 256; ++i) { // 1 MiB without a line feed
        framer.feed(chunk);
        while (auto line = framer.next()) {
            EXPECT_EQ(line->text.size(), ReplyFramer::kMaxLine);
            EXPECT_TRUE(line->piece);
            // The first piece begins the line; each later one continues what was handed on before
            // it.
            EXPECT_EQ(line->joins, pieces > 0);
            // A line beginning "xxxx" would end a reply, but the reply is held back until the line
            // itself has ended.
            EXPECT_FALSE(line->completes);
            handedOn += line->text.size();
            ++pieces;
        }
        // Once next() has nothing more to give, less than one full piece may remain, which bounds
        // the memory an endless line can take.
        ASSERT_LT(framer.pending(), ReplyFramer::kMaxLine);
    }
    EXPECT_EQ(pieces, 16);
    EXPECT_EQ(handedOn, size_t(1) << 20);
    // The line feed arrives after all the x's are gone, so the last part holds nothing but the
    // line end. It still joins the line, and it is no piece because it finishes it.
    framer.feed("\r\n");
    auto end = framer.next();
    ASSERT_TRUE(end);
    EXPECT_EQ(end->text, "\r\n");
    EXPECT_TRUE(end->joins);
    EXPECT_FALSE(end->piece);
    ASSERT_TRUE(end->completes);
    // The reply's text keeps the first piece alone, not the whole mebibyte that was received.
    EXPECT_EQ(end->completes->text, std::string(ReplyFramer::kMaxLine, 'x'));
}

TEST(ReplyFramer, RestOfACutLineIsNotTakenForALineStart) {
    // The line's beginning says the reply goes on; what follows the cut must not end it.
    const std::string head = "200-" + std::string(ReplyFramer::kMaxLine - 4, 'x');
    // The head is exactly kMaxLine bytes long, so the cut falls right before "500 rest". Read as a
    // line of its own, that rest would end the reply one line early.
    EXPECT_EQ(frame({head + "500 rest\r\n", "200 Command Successful.\r\n"}),
              (std::vector<std::string>{"L:" + head, "L:500 rest\r\n", "L:200 Command Successful.\r\n",
                                        "R:200:" + head}));
    // And a cut line whose beginning ends the reply does end it, whatever its rest holds.
    const std::string plain = "230 " + std::string(ReplyFramer::kMaxLine - 4, 'y');
    // The reply is reported after "-more", once the line has ended, though its first four
    // characters had already settled that it would end there.
    EXPECT_EQ(frame({plain + "-more\r\n"}),
              (std::vector<std::string>{"L:" + plain, "L:-more\r\n", "R:230:" + plain}));
}

TEST(ReplyFramer, ClearThrowsAwayUnreadBytesAndTheReplyInProgress) {
    ReplyFramer framer;
    // This leaves two things behind: the 7 unread bytes of "200-par" and an open reply with code
    // 200.
    EXPECT_EQ(frame(framer, {"200- first line\r\n200-par"}),
              (std::vector<std::string>{"L:200- first line\r\n"}));
    framer.clear();
    EXPECT_EQ(framer.pending(), 0u);
    // Leftover bytes would show up as "200-par331 Password required."; a leftover reply would make
    // the result carry code 200 instead of 331.
    EXPECT_EQ(frame(framer, {"331 Password required.\r\n"}),
              (std::vector<std::string>{"L:331 Password required.\r\n", "R:331:331 Password required."}));
}

TEST(ReplyFramer, HandsOnTheLinesOfAReplyTogetherAndEndsARunWithTheReply) {
    // What each call hands on: its lines, then "|" and the code when it ends a reply.
    const auto runs = [](ReplyFramer& framer, std::size_t most = SIZE_MAX) {
        std::vector<std::string> out;
        while (auto lines = framer.next(most))
            out.push_back(std::string(lines->text) + "|" +
                          (lines->completes ? std::to_string(lines->completes->code) : "") + "|" +
                          std::to_string(lines->ends.size()));
        return out;
    };
    ReplyFramer framer;
    // The first run stops at "200 end" although more whole lines are waiting, because a run holds
    // lines of one reply at most. "200- c" is handed on without a reply, and the final "200-"
    // stays pending.
    framer.feed("200- a\r\n200- b\r\n200 end\r\n230 next\r\n200- c\r\n200-");
    EXPECT_EQ(runs(framer), (std::vector<std::string>{"200- a\r\n200- b\r\n200 end\r\n|200|3",
                                                      "230 next\r\n|230|1", "200- c\r\n||1"}));
    // The line not yet ended waits; so does the reply it belongs to.
    EXPECT_TRUE(framer.replyUnderWay());
    framer.feed(" d\r\n200 done\r\n");
    // With a limit of 1 each call still hands on one whole line; without it, both lines would come
    // in a single run.
    EXPECT_EQ(runs(framer, 1), (std::vector<std::string>{"200- d\r\n||1", "200 done\r\n|200|1"}));
    EXPECT_FALSE(framer.replyUnderWay());
    // Whole lines before a line too long to hold go first, then its piece on its own.
    const std::string longLine(ReplyFramer::kMaxLine + 10, 'x');
    // The long line is 10 characters over the limit, so its rest is those 10 and the line end. It
    // closes the reply that "200- e" opened, which is why the code is 200. A piece counts as one
    // entry in ends as well.
    framer.feed("200- e\r\n" + longLine + "\r\n");
    const std::vector<std::string> handed = runs(framer);
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0], "200- e\r\n||1");
    EXPECT_EQ(handed[1], std::string(ReplyFramer::kMaxLine, 'x') + "||1");
    EXPECT_EQ(handed[2], std::string(10, 'x') + "\r\n|200|1");
}

TEST(ReplyFramer, APartialLineTakenAtASendEndsAndTheNextReplyFramesAlone) {
    // In the long-line case "200-" and kMaxLine - 4 of the x's fill the first piece, which leaves
    // four x's before "tail". That partial text joins a line already handed on in part, unlike the
    // others.
    const struct {
        const char* name;
        std::vector<std::string> before; // fed before the command is sent
        std::vector<std::string> after;  // the reply to it
        std::string partial;             // what takePartial hands on; empty: nothing
        bool joins = false;
        std::vector<std::string> expected;
    } cases[] = {
        {"stray text", {"junk"}, {"200 OK\r\n"}, "junk", false, {"L:200 OK\r\n", "R:200:200 OK"}},
        {"a reply's first line cut",
         {"220-wel"},
         {"200 OK\r\n"},
         "220-wel",
         false,
         {"L:200 OK\r\n", "R:200:200 OK"}},
        {"after a whole stray line",
         {"250 late\r\n", "more"},
         {"200 OK\r\n"},
         "more",
         false,
         {"L:200 OK\r\n", "R:200:200 OK"}},
        {"the rest of a long line",
         {"200-" + std::string(ReplyFramer::kMaxLine, 'x') + "tail"},
         {"200 OK\r\n"},
         "xxxxtail",
         true,
         {"L:200 OK\r\n", "R:200:200 OK"}},
        {"nothing pending", {"250 done\r\n"}, {"200 OK\r\n"}, "", false, {"L:200 OK\r\n", "R:200:200 OK"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFramer framer;
        // Draining the framer first means that takePartial() finds nothing but the line not yet
        // ended.
        frame(framer, c.before);
        const auto partial = framer.takePartial();
        ASSERT_EQ(partial.has_value(), !c.partial.empty());
        if (partial) {
            EXPECT_EQ(std::string(partial->text), c.partial);
            // The partial text has no line feed, yet it gets one end at its full size, 4 for
            // "junk", so a reader can walk it like a whole line.
            EXPECT_EQ(std::vector<std::size_t>(partial->ends.begin(), partial->ends.end()),
                      std::vector<std::size_t>{c.partial.size()});
            EXPECT_EQ(partial->joins, c.joins);
            EXPECT_FALSE(partial->piece);
            EXPECT_FALSE(partial->completes);
        }
        // Even "220-wel", which as a whole line would open a reply, leaves none open; otherwise
        // "200 OK" would be reported as the end of a 220 reply.
        EXPECT_FALSE(framer.replyUnderWay());
        EXPECT_EQ(frame(framer, c.after), c.expected);
    }
}

TEST(ReplyFramer, ALineEndAfterAPartialLineInTheSameReplyFramesAsUsual) {
    // Only a send takes the partial line: a reply that arrives in pieces is one line.
    EXPECT_EQ(frame({"200 O", "K\r\n"}), (std::vector<std::string>{"L:200 OK\r\n", "R:200:200 OK"}));
    // After the first read "200 e" already looks like a closing line, but it is not judged or
    // handed on until its line feed arrives.
    EXPECT_EQ(frame({"200-a\r\n200 e", "nd\r\n"}),
              (std::vector<std::string>{"L:200-a\r\n", "L:200 end\r\n", "R:200:200-a"}));
}

TEST(ReplyFramer, ReadsIntoItsRoomFrameAsFedBytesDo) {
    // Room asked for in pieces of every size, and partly filled, frames as feed does.
    const std::string bytes = "200-one\r\n200- two\r\n200 Command Successful.\r\n331 next\r\n";
    const std::vector<std::string> fed = frame({bytes});
    for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(64)}) {
        SCOPED_TRACE(piece);
        ReplyFramer framer;
        std::vector<std::string> read;
        for (std::size_t at = 0; at < bytes.size();) {
            // Twice the needed room is requested, so commit() must count the bytes really written
            // and not the size of the span.
            const std::span<char> room = framer.room(2 * piece);
            // The last read is shorter unless the piece divides the 54 bytes evenly: pieces of 7
            // give seven full reads and one of 5, and a piece of 64 gives a single read of 54.
            const std::size_t got = std::min(piece, bytes.size() - at);
            std::copy_n(bytes.data() + at, got, room.data());
            framer.commit(got);
            at += got;
            for (auto& line : frame(framer, {""})) // pulls what the room's bytes completed
                read.push_back(line);
        }
        // Runs are cut differently for each piece size, but frame() splits them into lines, so the
        // lists can be compared directly.
        EXPECT_EQ(read, fed);
    }
}

TEST(ReplyFramer, WhatAHoldKeepsStaysInPlaceWhateverTheFramerDoesMeanwhile) {
    // A handler of the lines handed on may wait for a reply of its own meanwhile: the
    // bytes and the line ends it was handed must not move or change until it returns.
    const std::string big(3 * ReplyFramer::kMaxLine, 'y');
    const struct {
        const char* name;
        std::function<void(ReplyFramer&)> meanwhile;
    } cases[] = {
        {"fed until it grows", [&](ReplyFramer& f) { f.feed(big + "\r\n200 end\r\n"); }},
        {"framed on",
         [&](ReplyFramer& f) {
             // The first of these lines completes the waiting "200-th", so framing goes on from
             // bytes that sat right behind the held text.
             f.feed("200-next\r\n200-and more\r\n");
             while (f.next()) {
             }
         }},
        {"cleared and fed",
         [&](ReplyFramer& f) {
             f.clear();
             f.feed("500 other\r\n");
             f.next();
         }},
        {"a partial line taken",
         [&](ReplyFramer& f) {
             f.feed("200-par");
             f.takePartial();
         }},
        {"held again inside",
         [&](ReplyFramer& f) {
             f.feed("200-inner\r\n");
             const auto inner = f.next();
             // Holds nest: the inner one protects "200-th200-inner" while the big feed arrives,
             // and its release must leave the outer hold in force.
             f.hold();
             f.feed(big);
             EXPECT_EQ(inner->text, "200-th200-inner\r\n");
             f.release();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReplyFramer framer;
        framer.feed("200-first\r\n200-second\r\n200-th");
        const auto lines = framer.next();
        ASSERT_TRUE(lines);
        // Both are views into the framer's storage, not copies, so the checks below would read
        // moved or overwritten bytes if the hold did not keep them.
        const std::string_view text = lines->text;
        const std::span<const std::size_t> ends = lines->ends;
        framer.hold();
        c.meanwhile(framer);
        EXPECT_EQ(text, "200-first\r\n200-second\r\n");
        // "200-first\r\n" is 11 bytes and "200-second\r\n" is 12, which puts the second end at 23.
        EXPECT_EQ(std::vector<std::size_t>(ends.begin(), ends.end()), (std::vector<std::size_t>{11, 23}));
        framer.release();
    }
    // Bytes not yet handed on when the hold began are framed after it as before.
    ReplyFramer framer;
    framer.feed("200-a\r\n200 b");
    framer.next();
    framer.hold();
    framer.feed("\r\n");
    const auto rest = framer.next();
    ASSERT_TRUE(rest);
    EXPECT_EQ(rest->text, "200 b\r\n");
    ASSERT_TRUE(rest->completes);
    // The reply was opened before the hold and completed during it, and still carries its first
    // line.
    EXPECT_EQ(rest->completes->text, "200-a");
    framer.release();
}

TEST(ReplyFramer, ANestedWaitThatReadsOnKeepsNoMoreThanTheOuterHoldsTexts) {
    // A handler's box stays open while a long reply streams in beneath it: each batch
    // framed and handled meanwhile goes when its own handler returns.
    ReplyFramer framer;
    framer.feed("200-outer\r\n");
    const auto outer = framer.next();
    ASSERT_TRUE(outer);
    framer.hold();
    std::string batch;
    // Each batch is at least one full kMaxLine, so 200 of them come to over 13 million bytes;
    // keeping them all would far exceed the limit checked below.
    while (batch.size() < ReplyFramer::kMaxLine)
        batch += "200- a line of the long reply\r\n";
    std::size_t firstKept = 0;
    for (int i = 0; i < 200; ++i) {
        framer.feed(batch);
        while (framer.next()) {
            framer.hold();
            framer.feed("200- and"); // the inner handler reads on too
            framer.release();
        }
        // The first round sets the measure, since it already includes what the outer hold and one
        // batch cost.
        if (i == 0) firstKept = framer.keptBytes();
    }
    EXPECT_LE(framer.keptBytes(), 2 * firstKept);
    EXPECT_EQ(outer->text, "200-outer\r\n");
    framer.release();
    // With the last hold released, nothing may be kept any longer.
    EXPECT_EQ(framer.keptBytes(), 0u);
}
