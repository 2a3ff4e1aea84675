// SPDX-License-Identifier: GPL-3.0-or-later
// The master password typed on a terminal: zefrun-reg and zefrun-cli run on a
// pseudo-terminal of the test's own, which types into it and reads what it shows.
#include "ProtectionFixture.h"
#include "TerminalRun.h"

namespace {

// Hands runOnTerminal pairs of a prompt and the bytes to type at it, then judges the run by its
// exit code, the bytes shown, the echo state afterwards and what the store holds.
const std::string kMaster = "typed-m4ster";

} // namespace

using TerminalPrompt = ProtectionTest;

TEST_F(TerminalPrompt, TheMasterPasswordIsTypedWithoutEchoTwiceToSetAndOnceToLogIn) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    const TerminalResult protect = runOnTerminal(
        ZEFRUN_REG_BINARY, {"protect", "master"},
        {{"New master password: ", kMaster + "\n"}, {"The new master password again: ", kMaster + "\n"}});
    EXPECT_EQ(protect.exitCode, 0) << protect.bytes;
    // The search covers all that the terminal showed, so an echo at either of the two prompts
    // fails here.
    EXPECT_EQ(protect.bytes.find(kMaster), std::string::npos) << protect.bytes;
    EXPECT_TRUE(protect.echoing);
    EXPECT_EQ(stored("Kolvenbra\\Options", "Protection"), "master password");

    const TerminalResult run = runOnTerminal(ZEFRUN_CLI_BINARY, {"run", "alpha", "SITE WHO"},
                                             {{"Master password of the saved passwords: ", kMaster + "\n"}});
    EXPECT_EQ(run.exitCode, 0) << run.bytes;
    // The site's password reaching the server shows that the master password typed once was enough
    // to decipher it.
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    EXPECT_EQ(run.bytes.find(kMaster), std::string::npos) << run.bytes;
}

TEST_F(TerminalPrompt, AnInterruptAtThePromptGivesTheTerminalItsEchoBack) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    // The byte 0x03 is Ctrl+C, which the terminal turns into SIGINT; no newline follows, so the
    // program is still reading when it ends.
    const TerminalResult protect =
        runOnTerminal(ZEFRUN_REG_BINARY, {"protect", "master"}, {{"New master password: ", "\x03"}});
    EXPECT_EQ(protect.exitCode, -1) << "ended by the signal: " << protect.bytes;
    EXPECT_TRUE(protect.echoing);
    EXPECT_EQ(stored("Kolvenbra\\Options", "Protection"), "<missing>");
}
