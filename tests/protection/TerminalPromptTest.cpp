// SPDX-License-Identifier: GPL-3.0-or-later
// The master password typed on a terminal: zefrun-reg and zefrun-cli run on a
// pseudo-terminal of the test's own, which types into it and reads what it shows.
#include "ProtectionFixture.h"
#include "TerminalRun.h"

namespace {

// Twelve characters, just enough for the length rule whose message the first test waits for:
// "sh0rt" with five is refused, this one is taken.
const std::string kMaster = "typed-m4ster";

} // namespace

using TerminalPrompt = ProtectionTest;

// Each step pairs a text to wait for with the keys to type; the step with empty keys only checks
// that the weakness is told before the prompt comes again.
TEST_F(TerminalPrompt, TheMasterPasswordIsTypedWithoutEchoTwiceToSetAndOnceToLogIn) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    // A weak one first: said so, and asked again.
    const TerminalResult protect =
        runOnTerminal(ZEFRUN_REG_BINARY, {"protect", "master"},
                      {{"New master password: ", "sh0rt\n"},
                       {"zefrun-reg: that master password is weak: it has fewer than 12 characters; type a "
                        "stronger one",
                        ""},
                       {"New master password: ", kMaster + "\n"},
                       {"The new master password again: ", kMaster + "\n"}});
    EXPECT_EQ(protect.exitCode, 0) << protect.bytes;
    // The bytes are what the terminal showed, so the password could be among them only if typing
    // it had been echoed.
    EXPECT_EQ(protect.bytes.find(kMaster), std::string::npos) << protect.bytes;
    EXPECT_TRUE(protect.echoing);
    EXPECT_EQ(stored("Kolvenbra\\Options", "Protection"), "master password");

    // The site's own password reaches the server only if the master password typed here opens what
    // protect locked above.
    const TerminalResult run = runOnTerminal(ZEFRUN_CLI_BINARY, {"run", "alpha", "SITE WHO"},
                                             {{"Master password of the saved passwords: ", kMaster + "\n"}});
    EXPECT_EQ(run.exitCode, 0) << run.bytes;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    EXPECT_EQ(run.bytes.find(kMaster), std::string::npos) << run.bytes;
}

TEST_F(TerminalPrompt, AnInterruptAtThePromptGivesTheTerminalItsEchoBack) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    // \x03 is Ctrl-C: the terminal turns it into SIGINT at once, without a newline, so the program
    // ends while its echo is still off.
    const TerminalResult protect =
        runOnTerminal(ZEFRUN_REG_BINARY, {"protect", "master"}, {{"New master password: ", "\x03"}});
    EXPECT_EQ(protect.exitCode, -1) << "ended by the signal: " << protect.bytes;
    EXPECT_TRUE(protect.echoing);
    // The interrupt came before any key was changed, so the store must still be without
    // protection.
    EXPECT_EQ(stored("Kolvenbra\\Options", "Protection"), "<missing>");
}

TEST_F(TerminalPrompt, ASiteAddedWhileAnotherProgramChangesTheKeyIsNotSavedUnderTheOldOne) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    // zefrun-cli has read the key and asks for the site's password; meanwhile the key goes.
    const auto protect = [&] {
        const ProgramResult result =
            reg({"protect", "master", "--password-file", secretFile("new", kMaster)}, noKeyring());
        EXPECT_EQ(result.exitCode, 0) << result.err;
    };
    // The step's third member makes the change while add waits at its first prompt, so the key
    // that add holds is out of date by the time it saves.
    const TerminalResult add =
        runOnTerminal(ZEFRUN_CLI_BINARY, {"site", "add", "gamma", "--host", "h", "--user", "u"},
                      {{"Password for site 'gamma': ", "pw-gamma\n", protect},
                       {"The same password again: ", "pw-gamma\n"}});
    EXPECT_EQ(add.exitCode, 2) << add.bytes;
    EXPECT_NE(
        add.bytes.find("site 'gamma': another program put the saved passwords under a master password (they "
                       "were under no protection); nothing was saved"),
        std::string::npos)
        << add.bytes;
    // The refusal covers the whole site: a host name left behind would be a half-saved gamma.
    EXPECT_EQ(stored("Kolvenbra\\SiTES\\gamma", "HostName"), "<missing>");
    EXPECT_EQ(stored("Kolvenbra\\Options", "Protection"), "master password");
}
