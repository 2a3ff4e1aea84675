// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP against a server that splits, floods, cuts and garbles its replies: every byte
// reaches the status texts as sent, lines stay bounded, and nothing hangs.
#include "RecordingClient.h"
#include "WaitUntil.h"

#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

// A client logged in to the scripted server, with the login's texts cleared.
struct LoggedIn : RecordingClient {
    LoggedIn() {
        ftp->Connect();
        EXPECT_TRUE(ftp->Connected());
        statuses.clear();
    }
};

// "200-x...x" and CR LF, length bytes in all.
std::string filledLine(size_t length) {
    return "200-" + std::string(length - 6, 'x') + "\r\n";
}

// Peak resident memory in KiB since the last reset (or the start).
long kibOf(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

void resetPeakMemory() {
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}

} // namespace

TEST(HostileServer, ReplySplitAtTheReadEdgesArrivesWhole) {
    const std::string done = "200 Done.\r\n";
    const struct {
        const char* name;
        size_t cut;        // the server sends the bytes before it, then the rest a moment later
        std::string reply; // as sent
        Lines statuses;    // as the client hands them on
    } cases[] = {
        {"line ends at 4096", 4096, filledLine(4096) + done, {filledLine(4096), done}},
        {"CR before 4096, LF after", 4096, filledLine(4097) + done, {filledLine(4097), done}},
        {"next code cut after 4096", 4097, filledLine(4096) + done, {filledLine(4096), done}},
        {"line ends at 65536", 65536, filledLine(65536) + done, {filledLine(65536), done}},
        {"next code cut after 65536", 65537, filledLine(65536) + done, {filledLine(65536), done}},
        // Longer than a line may be: the first 65536 bytes go on as a piece of it.
        {"CR before 65536, LF after",
         65536,
         filledLine(65537) + done,
         {filledLine(65537).substr(0, 65536), "\n", done}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIn s;
        s.server.on("SITE EDGE", {""});
        s.server.onLine = [&](const std::string& line) {
            if (line != "SITE EDGE") return;
            s.server.send(c.reply.substr(0, c.cut));
            QTimer::singleShot(20, [&] { s.server.send(c.reply.substr(c.cut)); });
        };
        s.ftp->DoCommand("SITE EDGE");
        EXPECT_EQ(s.statuses, concat({{"SITE EDGE"}, c.statuses}));
        EXPECT_EQ(s.ftp->ReplyNumber(), 200);
        EXPECT_TRUE(s.ftp->Connected());
    }
}

// g++ and clang++ tell of AddressSanitizer each in its own way.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(HostileServer, TenMegabyteLineGoesOnInBoundedPiecesWithoutPilingUp) {
    constexpr size_t kLine = 10u << 20;
    LoggedIn s;
    s.server.on("SITE FLOOD", {""});
    long residentAtStart = 0;
    s.server.onLine = [&](const std::string& line) {
        if (line != "SITE FLOOD") return;
        s.server.send("200-" + std::string(kLine - 4, 'x'));
        resetPeakMemory();
        residentAtStart = kibOf("VmRSS:");
    };
    size_t pieces = 0, bytes = 0, longest = 0;
    s.ftp->OnStatus = [&](const std::string& line) {
        if (line == "SITE FLOOD") return;
        ++pieces;
        bytes += line.size();
        longest = std::max(longest, line.size());
        if (bytes == kLine) s.server.send("\r\n200 Done.\r\n");
    };
    s.ftp->DoCommand("SITE FLOOD");
    EXPECT_EQ(bytes, kLine + 2 + 11);
    EXPECT_EQ(longest, size_t(64 * 1024));
    EXPECT_GE(pieces, kLine / (64 * 1024));
    EXPECT_EQ(s.ftp->ReplyNumber(), 200);
    // The server's copy of the line was in memory before the count began; what the client
    // holds on top stays far below the line. (AddressSanitizer keeps freed memory aside,
    // so the figure means nothing in that build.)
    if (kAddressSanitizer) return;
    const long grownKiB = kibOf("VmHWM:") - residentAtStart;
    EXPECT_LT(grownKiB, 4 * 1024) << "the client piles up the line";
}

TEST(HostileServer, ServerThatClosesInsideAMultiLineReplyFailsTheCommand) {
    const struct {
        const char* name;
        std::string sent;
        Lines statuses;
    } cases[] = {
        {"after a whole line",
         "200-first\r\n200-second\r\n",
         {"SITE CUT", "200-first\r\n", "200-second\r\n"}},
        {"inside a line", "200-first\r\n200-sec", {"SITE CUT", "200-first\r\n"}},
        {"inside the code", "200-first\r\n2", {"SITE CUT", "200-first\r\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIn s;
        s.server.on("SITE CUT", {c.sent, 0, true});
        EXPECT_EQ(RecordingClient::failureOf([&] { s.ftp->DoCommand("SITE CUT"); }),
                  "Connection closed while waiting for the reply");
        EXPECT_EQ(s.statuses, c.statuses);
        EXPECT_EQ(s.disconnects, 1);
        EXPECT_FALSE(s.ftp->Connected());
    }
}

TEST(HostileServer, ControlBytesAndInvalidUtf8PassThroughAsSent) {
    const Lines reply = {
        "200-nul \0 inside\r\n"s,
        "200-bare\rreturn and a lone \r in the middle\r\n",
        "200-invalid \xc3\x28 \xff\xfe \xed\xa0\x80 utf-8\r\n",
        "200 \x01\x1b[31mend\r\n",
    };
    std::string sent;
    for (const auto& line : reply)
        sent += line;
    LoggedIn s;
    s.server.on("SITE ODD", {sent});
    s.ftp->DoCommand("SITE ODD");
    EXPECT_EQ(s.statuses, concat({{"SITE ODD"}, reply}));
    EXPECT_EQ(s.ftp->ReplyNumber(), 200);
    EXPECT_EQ(s.ftp->ReplyText(), "200-nul \0 inside"s);
    EXPECT_TRUE(s.ftp->Connected());
}

TEST(HostileServer, AStrayPartialLineIsShownAndDoesNotSwallowTheNextReply) {
    const struct {
        const char* name;
        std::string stray; // after the first reply, in the same read; never ended
    } cases[] = {{"text", "stray text"}, {"a reply's start", "200-cut"}, {"a final line's start", "250 cut"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoggedIn s;
        s.ftp->ReplyTimeOut = 10000; // were the reply swallowed, the wait would end here
        s.server.on("SITE ONE", {"200 One.\r\n" + c.stray});
        s.ftp->DoCommand("SITE ONE");
        EXPECT_EQ(RecordingClient::failureOf([&] { s.ftp->DoCommand("SITE TWO"); }), "");
        EXPECT_EQ(s.ftp->ReplyNumber(), 200);
        EXPECT_EQ(s.statuses, (Lines{"SITE ONE", "200 One.\r\n", c.stray, "SITE TWO", "200- SITE TWO\r\n",
                                     "200-\r\n", "200 Command Successful.\r\n"}));
    }
}
