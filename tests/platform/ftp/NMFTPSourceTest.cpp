// SPDX-License-Identifier: GPL-3.0-or-later
// Where each status text comes from (received, the echo of a line sent, the client's own
// word) and the end of each exchange with its reply and how long it took: what a session
// log and a desktop notice are made from.
#include "RecordingClient.h"

#include <gtest/gtest.h>

namespace {

using Source = TStatusLines::Source;

// Records what the client reports through two callbacks and compares it with the course of a
// scripted session. A batch from OnStatusLines becomes one record per line, each with the batch's
// source, while OnReplyDone adds one record per finished exchange. Neither list is cleared, so the
// tests compare the history from the greeting on.
struct Sourced {
    Source source;
    std::string text;
    bool operator==(const Sourced&) const = default;
};

struct ReplyDone {
    int code;
    std::string text;
    int milliseconds;
};

// The handlers are set before Connect, since the greeting is already recorded. They hold this, so
// the object must stay where it was built.
struct SourcedClient : RecordingClient {
    std::vector<Sourced> texts;
    std::vector<ReplyDone> done;
    SourcedClient() {
        ftp->OnStatusLines = [this](const TStatusLines& lines) {
            for (std::size_t i = 0; i < lines.size(); ++i)
                texts.push_back({lines.source(), std::string(lines[i])});
        };
        ftp->OnReplyDone = [this](int code, const std::string& text, int ms) {
            done.push_back({code, text, ms});
        };
    }
};

} // namespace

// Refusing USER makes the client log off by itself, so a single Connect yields all three sources.
TEST(NMFTPSource, EveryTextSaysWhereItCameFrom) {
    SourcedClient c;
    c.server.on("USER", {"530 Login incorrect.\r\n"});
    EXPECT_EQ(RecordingClient::failureOf([&] { c.ftp->Connect(); }), "530 Login incorrect.");
    EXPECT_EQ(c.texts, (std::vector<Sourced>{
                           {Source::Received, "220 zefrun-site (glFTPd 2.x Linux+TLS) ready.\r\n"},
                           {Source::Sent, "USER bob"},
                           {Source::Received, "530 Login incorrect.\r\n"},
                           {Source::Sent, "QUIT"},
                           {Source::Received, "221- Goodbye\r\n"},
                           {Source::Received, "221\r\n"},
                           {Source::Notice, "Disconnected"},
                       }));
}

TEST(NMFTPSource, EachExchangeEndsWithItsReplyAndItsTime) {
    SourcedClient c;
    c.server.on("SITE SLOW", {"200-slow\r\n200 done.\r\n", 300});
    c.server.on("SITE FAIL", {"550 No.\r\n"});
    // Marking the 550 as handled keeps DoCommand from raising, so the session goes on to its
    // logoff.
    c.ftp->OnFailure = [](bool& handled, int) { handled = true; };
    c.ftp->Connect();
    c.ftp->DoCommand("SITE SLOW");
    c.ftp->DoCommand("SITE FAIL");
    c.ftp->Disconnect();
    // Each exchange carries the first line of its reply, not the last: "200-slow" stands for the
    // reply that ends in "200 done." The greeting counts as an exchange too.
    const struct {
        int code;
        const char* text;
    } expected[] = {
        {220, "220 zefrun-site (glFTPd 2.x Linux+TLS) ready."},
        {331, "331 Password required for bob."},
        {230, "230-Welcome to zefrun-site"},
        {200, "200-slow"},
        {550, "550 No."},
        {221, "221- Goodbye"},
    };
    ASSERT_EQ(c.done.size(), std::size(expected));
    for (std::size_t i = 0; i < c.done.size(); ++i) {
        EXPECT_EQ(c.done[i].code, expected[i].code) << i;
        EXPECT_EQ(c.done[i].text, expected[i].text) << i;
    }
    // Entry 3 is SITE SLOW, answered after 300 ms, and entry 4 is SITE FAIL. A clock that ran on
    // between exchanges would put entry 4 at 300 or more.
    EXPECT_GE(c.done[3].milliseconds, 300);
    EXPECT_LT(c.done[4].milliseconds, 300);
}
