// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli on a terminal under a hostile server and hostile arguments: only colour
// sequences reach the terminal, and an error that repeats what was typed stays one line.
#include "CliFixture.h"
#include "TerminalRun.h"

#include <regex>
#include <set>
#include <vector>

namespace {

// Every terminal command a server might try, around some colour and some text.
const std::string kHostileLine = "200- \x1b]0;owned\x07\x1b]52;c;ZXZpbA==\x1b\\\x1b"
                                 "c\x1b[2J\x1b[H\x1b[>4;2m\x1b[1;31mred\x1b[0m safe\rEVIL "
                                 "\x81\x8d\x8f\x90\x9d\x07\x08" +
                                 std::string(1, '\0') + "\x7f\x80 end\r\n";

// Whether a terminal given bytes has any attribute but the default set at the start of
// each line: the SGR sequences in bytes are played as a terminal plays them, each code
// setting or clearing its own attribute (38/48 with their parameters).
std::vector<std::string> linesLeftStyled(const std::string& bytes) {
    // The state carries over from line to line, so a style left open is reported for each
    // following line until a code 0. Only 0 empties the state; every other code is added, so lines
    // are expected to be closed with a full reset. The bytes must hold no sequence after ESC [ but
    // those ending in m, with digits and semicolons between.
    std::vector<std::string> styled;
    std::set<int> state;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes.compare(i, 2, "\x1b[") == 0) {
            const std::size_t end = bytes.find('m', i);
            // Starts with one 0 so that a bare ESC [ m reads as a reset. For "1;31" the digits
            // build 1, the semicolon appends a new 0, and that grows to 3 and then 31, giving {1,
            // 31}.
            std::vector<int> codes{0};
            for (char c : bytes.substr(i + 2, end - i - 2))
                c == ';' ? codes.push_back(0) : void(codes.back() = codes.back() * 10 + (c - '0'));
            for (std::size_t k = 0; k < codes.size(); ++k) {
                if (codes[k] == 0)
                    state.clear();
                else
                    state.insert(codes[k]);
                // Steps over the colour's parameters: two for 38;5;n, four for 38;2;r;g;b. Without
                // this the 0 in 38;5;0 would pass for a reset.
                if (codes[k] == 38 || codes[k] == 48) k += codes[k + 1] == 5 ? 2 : 4;
            }
            // Stops on the m itself; the loop's own increment moves past it.
            i = end;
        } else if (bytes[i] == '\n') {
            if (!state.empty()) styled.push_back(line);
            line.clear();
        } else {
            line += bytes[i];
        }
    }
    // Catches a style still open after the last line end, even when no text follows it.
    if (!state.empty()) styled.push_back(line + " (at the end)");
    return styled;
}

} // namespace

using CliTerminal = CliTest;

TEST_F(CliTerminal, AColourTheServerLeavesOpenEndsWithItsLine) {
    // Two sites, so that the --all run has the output of more than one to keep apart.
    save("alpha");
    save("beta");
    const struct {
        const char* name;
        std::string reply;
        const char* command;
    } cases[] = {
        {"conceal, never reset", "200- \x1b[8mhidden\r\n200 Done.\r\n", "SITE WHO"},
        {"blink and reverse", "200- \x1b[5;7;31mx\r\n200 Done.\r\n", "SITE WHO"},
        {"a colour left open", "200- \x1b[1;32mgreen\r\n200 Done.\r\n", "SITE WHO"},
        {"open before a failure", "500- \x1b[41;97malarm\r\n500 \x1b[4mNo.\r\n", "SITE BAD"},
        {"open in a long line", "200- \x1b[34m" + std::string(200000, 'b') + "\r\n200 Done.\r\n", "SITE WHO"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, as several cases answer the same command differently.
        server.on(c.command, {c.reply});
        for (const QStringList& sites : {QStringList{"alpha"}, QStringList{"--all"}}) {
            const TerminalResult result =
                runOnTerminal(ZEFRUN_CLI_BINARY, QStringList{"run"} + sites + QStringList{c.command});
            // Only a normal end is asked for, because the case answered with 500 is a failed
            // command and its exit code may differ from the others.
            EXPECT_NE(result.exitCode, -1);
            EXPECT_EQ(linesLeftStyled(result.bytes), std::vector<std::string>{})
                << result.bytes.substr(0, 400);
            // Conceal, blink and reverse must be gone wherever they stood in the sequence, first
            // after the bracket or later after a semicolon.
            for (const char* dropped : {"\x1b[8", "\x1b[5", "\x1b[7", ";8", ";5;", ";7"})
                EXPECT_EQ(result.bytes.find(dropped), std::string::npos) << dropped;
        }
    }
}

TEST_F(CliTerminal, OnlyColourSequencesReachTheTerminal) {
    save("alpha");
    server.on("SITE WHO", {kHostileLine + "200 Command Successful.\r\n"});
    // The two colour sequences stay, while the title, clipboard, clearing and cursor sequences and
    // the control bytes vanish. Byte 80 becomes the euro sign in UTF-8, as in Windows-1252, where
    // 81, 8d, 8f, 90 and 9d have no character. A reset closes the coloured line although the
    // server sent one; the plain line gets none. The terminal turns each line feed into CR LF.
    const std::string expected =
        "200- \x1b[1;31mred\x1b[0m safeEVIL \xe2\x82\xac end\x1b[0m\r\n200 Command Successful.\r\n";
    for (const QStringList& extra : {QStringList{"--all"}, QStringList{}, QStringList{"--colour"}}) {
        SCOPED_TRACE(extra.join(' ').toStdString());
        const bool many = extra.contains("--all");
        const TerminalResult result = runOnTerminal(
            ZEFRUN_CLI_BINARY,
            QStringList{"run"} + (many ? extra : QStringList{"alpha"} + extra) + QStringList{"SITE WHO"});
        EXPECT_EQ(result.exitCode, 0) << result.bytes;
        if (many) {
            // Puts "alpha: " at the start and after each line end but the last. $1 restores the
            // matched line end and is empty at the start, and the lookahead keeps a prefix from
            // trailing the output.
            EXPECT_EQ(result.bytes, std::regex_replace(expected, std::regex("^|(\r\n)(?!$)"), "$1alpha: "));
        } else {
            EXPECT_EQ(result.bytes, expected);
        }
    }
    // Piped, --colour gives the same bytes, with the terminal's line ends left aside.
    const ProgramResult piped = cli({"run", "alpha", "SITE WHO", "--colour"});
    EXPECT_EQ(piped.out, std::regex_replace(expected, std::regex("\r\n"), "\n"));
}

TEST_F(CliTerminal, NoColourOrADumbTerminalGetsNoColourCodesUnlessAskedFor) {
    save("alpha");
    server.on("SITE WHO", {"200- \x1b[1;31mred\x1b[0m text\r\n200 Command Successful.\r\n"});
    const std::string coloured = "200- \x1b[1;31mred\x1b[0m text\x1b[0m\r\n200 Command Successful.\r\n";
    // Without colours the closing reset has to be absent too, not just the server's own codes.
    const std::string plain = "200- red text\r\n200 Command Successful.\r\n";
    const struct {
        // An empty NO_COLOR counts as not set, and --colour wins over a set one.
        std::vector<std::string> environment;
        QStringList extra;
        std::string expected;
    } cases[] = {
        {{"NO_COLOR=1"}, {}, plain},
        {{"TERM=dumb"}, {}, plain},
        {{"NO_COLOR="}, {}, coloured},
        {{"NO_COLOR=1"}, {"--colour"}, coloured},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment.front() + " " + c.extra.join(' ').toStdString());
        const TerminalResult result = runOnTerminal(
            ZEFRUN_CLI_BINARY, QStringList{"run", "alpha", "SITE WHO"} + c.extra, {}, 30000, c.environment);
        EXPECT_EQ(result.exitCode, 0) << result.bytes;
        EXPECT_EQ(result.bytes, c.expected);
    }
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
        // The line feed is left out of this set because the message itself ends with one; the line
        // count above covers a typed one.
        EXPECT_EQ(result.err.find_first_of(std::string("\x1b\r\x07", 3)), std::string::npos) << result.err;
    }
    // Checked once for all cases: each was refused before the server was contacted.
    EXPECT_EQ(server.connections(), 0);
}
