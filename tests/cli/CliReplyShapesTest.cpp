// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli run on replies in the shapes servers give them: a preliminary 1yz reply
// before the final one, and a line longer than the client's guard.
#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using CliReplyShapes = CliTest;

namespace {

QJsonObject onlyObject(const std::string& out) {
    const Lines lines = linesOf(out);
    if (lines.size() != 1) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object();
}

} // namespace

TEST_F(CliReplyShapes, TheFinalReplyAfterA150DecidesTheExitCodeAndTheJsonCode) {
    save("alpha");
    server.on("SITE WIPE", {"150 Wiping, this takes a while.\r\n550 Wipe failed after all.\r\n"});
    const ProgramResult text = cli({"run", "alpha", "SITE WIPE x", "SITE WHO"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(linesOf(text.out), (Lines{"150 Wiping, this takes a while.", "550 Wipe failed after all."}));
    EXPECT_NE(text.err.find("550 Wipe failed after all."), std::string::npos) << text.err;
    EXPECT_EQ(sentAfterLogin(), (Lines{"SITE WIPE x", "QUIT"}));

    const ProgramResult json = cli({"run", "--json", "alpha", "SITE WIPE x"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const QJsonObject object = onlyObject(json.out);
    EXPECT_EQ(object["code"].toInt(), 550) << json.out;
    EXPECT_EQ(object["lines"].toVariant().toStringList(),
              (QStringList{"150 Wiping, this takes a while.", "550 Wipe failed after all."}));
}

TEST_F(CliReplyShapes, ALineOfAMebibyteIsWrittenAsOneLine) {
    save("alpha");
    std::string line = "200-";
    for (int i = 0; line.size() < (std::size_t(1) << 20); ++i)
        line += "user" + std::to_string(i) + " ";
    server.on("SITE BIG", {line + "\r\n200 Command Successful.\r\n"});
    const ProgramResult text = cli({"run", "alpha", "SITE BIG"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(linesOf(text.out), (Lines{line, "200 Command Successful."}));

    const ProgramResult json = cli({"run", "--json", "alpha", "SITE BIG"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(onlyObject(json.out)["lines"].toVariant().toStringList(),
              (QStringList{QString::fromStdString(line), "200 Command Successful."}));
}

// A line longer than the client's guard reaches the printer in pieces; an escape
// sequence cut in two by a piece's end is still read as one.
TEST_F(CliReplyShapes, AnEscapeSequenceAcrossPiecesOfALongLineIsReadWhole) {
    save("alpha");
    constexpr std::size_t kPiece = 64 * 1024;
    const struct {
        std::string sequence;
        bool colour; // kept by --colour
    } sequences[] = {{"\x1b[1;31m", true}, {"\x1b[38;5;196m", true}, {"\x1b]0;owned title\x07", false}};
    const std::string tail = "red\x1b[0m and the rest";
    for (const auto& [sequence, colour] : sequences) {
        for (std::size_t before = 1; before < sequence.size(); before += 2) {
            SCOPED_TRACE(sequence.substr(1) + " with " + std::to_string(before) +
                         " bytes in the first piece");
            const std::string head = "200-" + std::string(kPiece - before - 4, 'a');
            server.on("SITE BIG", {head + sequence + tail + "\r\n200 Command Successful.\r\n"});
            // The first line after the head, which is the same in every output.
            const auto afterHead = [&head](const std::string& line) {
                return line.rfind(head, 0) == 0 ? line.substr(head.size()) : "(the head differs)";
            };
            const auto firstLine = [&afterHead](const ProgramResult& run) {
                const Lines lines = linesOf(run.out);
                return lines.size() == 2 ? afterHead(lines[0])
                                         : "(" + std::to_string(lines.size()) + " lines)";
            };

            EXPECT_EQ(firstLine(cli({"run", "alpha", "SITE BIG"})), "red and the rest");
            // The line held a colour code: it ends with a reset.
            EXPECT_EQ(firstLine(cli({"run", "--colour", "alpha", "SITE BIG"})),
                      (colour ? sequence : std::string()) + tail + "\x1b[0m");
            const QJsonObject json = onlyObject(cli({"run", "--json", "alpha", "SITE BIG"}).out);
            EXPECT_EQ(afterHead(json["lines"].toArray().first().toString().toStdString()),
                      "red and the rest");
        }
    }
}

// A long line whose connection is cut before its end ends where it was cut: what is
// written next, another site's line among them, starts a line of its own. Many sites at
// once write its pieces as lines of their own.
TEST_F(CliReplyShapes, ALongLineCutOffWithItsConnectionEndsWhereItWasCut) {
    save("alpha");
    save("beta");
    server.on("SITE BIG", {"200-" + std::string(200000, 'a'), 0, true});
    const struct {
        const char* name;
        QStringList args;
        std::vector<std::string> prefixes; // of the sites, in the order they run
    } cases[] = {
        {"one site", {"run", "alpha", "SITE BIG"}, {""}},
        {"sites one after the other",
         {"run", "--sites", "alpha,beta", "--jobs", "1", "SITE BIG"},
         {"alpha: ", "beta: "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult run = cli(c.args);
        EXPECT_EQ(run.exitCode, 3) << run.err;
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.back(), '\n');
        const Lines lines = linesOf(run.out);
        if (c.prefixes.size() == 1) {
            EXPECT_EQ(lines.size(), 1u);
        }
        // Each site's lines in turn, which joined are the line as far as it came.
        std::size_t at = 0;
        for (const std::string& prefix : c.prefixes) {
            SCOPED_TRACE(prefix);
            std::string joined;
            for (; at < lines.size() && lines[at].rfind(prefix, 0) == 0; ++at)
                joined += lines[at].substr(prefix.size());
            EXPECT_EQ(joined.substr(0, 7), "200-aaa");
            EXPECT_EQ(joined.find_first_not_of('a', 4), std::string::npos);
        }
        EXPECT_EQ(at, lines.size());
    }
}

TEST_F(CliReplyShapes, AStrayPartialLineDoesNotSwallowTheNextReply) {
    save("alpha");
    server.on("SITE ONE", {"200 One.\r\nstray"});
    const ProgramResult result = cli({"run", "alpha", "SITE ONE", "SITE TWO", "--timeout", "20"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(linesOf(result.out), (Lines{"200 One.", "200- SITE TWO", "200-", "200 Command Successful."}));
    EXPECT_EQ(sentAfterLogin(), (Lines{"SITE ONE", "SITE TWO", "QUIT"}));
}
