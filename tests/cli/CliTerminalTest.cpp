// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli on a terminal under a hostile server and hostile arguments: only colour
// sequences reach the terminal, and an error that repeats what was typed stays one line.
#include "CliFixture.h"
#include "TerminalRun.h"

#include <regex>

namespace {

// Every terminal command a server might try, around some colour and some text.
const std::string kHostileLine = "200- \x1b]0;owned\x07\x1b]52;c;ZXZpbA==\x1b\\\x1b"
                                 "c\x1b[2J\x1b[H\x1b[>4;2m\x1b[1;31mred\x1b[0m safe\rEVIL "
                                 "\x81\x8d\x8f\x90\x9d\x07\x08" +
                                 std::string(1, '\0') + "\x7f\x80 end\r\n";

} // namespace

using CliTerminal = CliTest;

TEST_F(CliTerminal, OnlyColourSequencesReachTheTerminal) {
    save("alpha");
    server.on("SITE WHO", {kHostileLine + "200 Command Successful.\r\n"});
    const std::string expected =
        "200- \x1b[1;31mred\x1b[0m safeEVIL \xe2\x82\xac end\r\n200 Command Successful.\r\n";
    for (const QStringList& extra : {QStringList{"--all"}, QStringList{}, QStringList{"--colour"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const bool many = extra.contains("--all");
        const TerminalResult result = runOnTerminal(
            ZEFRUN_CLI_BINARY,
            QStringList{"run"} + (many ? extra : QStringList{"alpha"} + extra) + QStringList{"SITE WHO"});
        EXPECT_EQ(result.exitCode, 0) << result.bytes;
        if (many) {
            EXPECT_EQ(result.bytes, std::regex_replace(expected, std::regex("^|(\r\n)(?!$)"), "$1alpha: "));
        } else {
            EXPECT_EQ(result.bytes, expected);
        }
    }
    // Piped, --colour gives the same bytes, with the terminal's line ends left aside.
    const ProgramResult piped = cli({"run", "alpha", "SITE WHO", "--colour"});
    EXPECT_EQ(piped.out, std::regex_replace(expected, std::regex("\r\n"), "\n"));
}

TEST_F(CliTerminal, UsageErrorsShowTypedControlCharactersEscaped) {
    save("alpha");
    const struct {
        QStringList args;
        const char* shown;
    } cases[] = {
        {{"run", "alpha", "--\x1b]0;owned\x07"}, "--\\x1b]0;owned\\x07"},
        {{"run", "alpha", "SITE A\nSITE B"}, "SITE A\\x0aSITE B"},
        {{"run", "alpha", "SITE A\rSITE B"}, "SITE A\\x0dSITE B"},
        {{"run", "alpha", "SITE WHO", "--timeout", "1\x1b[2J"}, "1\\x1b[2J"},
        {{"run", "alpha", "SITE WHO", "--trust-fingerprint",
          "AB\x1b"
          "c"},
         "AB\\x1bc"},
        {{"run", "--sites", "alpha,\x1b[5m", "SITE WHO"}, "\\x1b[5m"},
        {{"\x1b"
          "c"},
         "\\x1bc"},
        {{"run", "alpha", "SITE \x1b[2J\u4e00"}, "SITE \\x1b[2J\u4e00"},
        {{"site", "show", "\x1b]0;x\x07"}, "site '\\x1b]0;x\\x07'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const ProgramResult result = cli(c.args);
        EXPECT_EQ(result.exitCode, 2);
        ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.shown), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find_first_of(std::string("\x1b\r\x07", 3)), std::string::npos) << result.err;
    }
    EXPECT_EQ(server.connections(), 0);
}
