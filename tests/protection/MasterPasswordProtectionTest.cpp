// SPDX-License-Identifier: GPL-3.0-or-later
// The key derived from a master password: protect, zefrun-cli with the right and a wrong
// password, the password file that others could read, changing the password.
#include "ProtectionFixture.h"
#include "core/key/KeyInForce.h"
#include "core/key/ProfileKeyChange.h"

#include "platform/registry/RegIniFile.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kOptions = "Kolvenbra\\Options";
// 21 characters, above the minimum of 12 that a new master password has to meet.
const std::string kMaster = "c0rrect h0rse b4ttery";

// Counts line ends, so a last line without one does not count. A result of 1 for an error output
// therefore means a single message that is properly ended.
size_t lineCount(const std::string& text) {
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

class MasterPasswordProtection : public ProtectionTest {
protected:
    // The sites are saved under the default key first, so protect has passwords to re-encipher. A
    // failed assertion here keeps GoogleTest from running the test body, so no test works on an
    // unprotected store.
    void SetUp() override {
        saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
        saveSite("beta", "eve", "an0ther-s3cret-beta");
        const ProgramResult protect =
            reg({"protect", "master", "--password-file", secretFile("new", kMaster + "\n")});
        ASSERT_EQ(protect.exitCode, 0) << protect.err;
    }
};

// The store holds what is needed to derive the key again and to tell a wrong password, but not the
// key. The cost text is Argon2's: 3 passes over 131072 KiB, which is 128 MiB, with one lane.
TEST_F(MasterPasswordProtection, TheStoreKeepsSaltCostsAndCheckButNeitherKeyNorPassword) {
    EXPECT_EQ(stored(kOptions, "Protection"), "master password");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "<missing>");
    EXPECT_EQ(stored(kOptions, "MasterSalt").size(), 32u);
    EXPECT_EQ(stored(kOptions, "MasterCost"), "argon2id t=3 m=131072 p=1");
    EXPECT_EQ(stored(kOptions, "MasterCheck").size(), 64u);
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    for (const std::string& secret :
         {kMaster, std::string("Sup3r-S3cret-alpha"), std::string("an0ther-s3cret-beta")})
        EXPECT_FALSE(StoreFilesHold(temp.path(), secret)) << secret;
}

TEST_F(MasterPasswordProtection, ZefrunCliLogsInWithTheRightPasswordAndSendsNothingWithAWrongOne) {
    const ProgramResult right =
        cli({"run", "alpha", "SITE WHO", "--master-password-file", secretFile("right", kMaster + "\n")},
            noKeyring());
    EXPECT_EQ(right.exitCode, 0) << right.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    // The count after the good login is the baseline: a refused run must leave it as it is, which
    // shows that it ended before connecting, not at the server's answer.
    const int logins = server.connections();

    const struct {
        const char* what;
        std::string content;
        int mode;
        const char* said;
    } refused[] = {
        {"a wrong password", "c0rrect h0rse", 0600, "the master password is wrong; nothing was sent"},
        {"a file others can read", kMaster, 0644, "chmod 600"},
        {"an empty file", "", 0600, "holds no password"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const ProgramResult run = cli(
            {"run", "alpha", "SITE WHO", "--master-password-file", secretFile("given", c.content, c.mode)},
            noKeyring());
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(server.connections(), logins);
    }

    // No file and no terminal to ask on.
    const ProgramResult unasked = cli({"run", "alpha", "SITE WHO"}, noKeyring());
    EXPECT_EQ(unasked.exitCode, 2);
    EXPECT_NE(unasked.err.find("--master-password-file"), std::string::npos) << unasked.err;
    EXPECT_EQ(server.connections(), logins);
}

TEST_F(MasterPasswordProtection, APasswordFileMustBeARegularFileOfTheCallersOwnWithAShortLine) {
    const QString fifo = temp.dir() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString theirs = secretFile("theirs", kMaster);
    // Only root can hand a file to another user, so for anyone else chown is not even tried. The
    // last row of the table then gets an empty path and is skipped.
    const bool others = ::getuid() == 0 && ::chown(theirs.toLocal8Bit().constData(), 65534, 65534) == 0;
    const struct {
        const char* what;
        QString file;
        const char* said;
    } refused[] = {
        // Read, a FIFO would wait for a writer for ever; the run's bound would end it.
        {"a FIFO", fifo, "is not a regular file"},
        {"a folder", temp.dir(), "is not a regular file"},
        {"a line of 10 MB", secretFile("huge", std::string(10 << 20, 'x') + "\n"), "longer than 1024 bytes"},
        {"a line of 1025 bytes", secretFile("long", std::string(1025, 'x') + "\n"), "longer than 1024 bytes"},
        {"another user's file", others ? theirs : QString(), "belongs to another user"},
    };
    // A change of the master password makes a new salt, so an unchanged salt after each refusal
    // shows that the lock was not replaced.
    const std::string salt = stored(kOptions, "MasterSalt");
    for (const auto& c : refused) {
        if (c.file.isEmpty()) continue; // only root can give a file away
        SCOPED_TRACE(c.what);
        // Calls runProgram directly to give the shorter bound of 10000, so a program that did wait
        // on the FIFO would be ended and fail the exit code check.
        const ProgramResult run =
            runProgram(ZEFRUN_CLI_BINARY, {"run", "alpha", "SITE WHO", "--master-password-file", c.file}, {},
                       10000, noKeyring());
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        // The current master password is given correctly, so the refusal can only be about the
        // file with the new one.
        const ProgramResult protect = runProgram(ZEFRUN_REG_BINARY,
                                                 {"protect", "master", "--password-file", c.file,
                                                  "--master-password-file", secretFile("old", kMaster)},
                                                 {}, 10000, noKeyring());
        EXPECT_EQ(protect.exitCode, 2) << protect.err;
        EXPECT_NE(protect.err.find(c.said), std::string::npos) << protect.err;
        EXPECT_EQ(stored(kOptions, "MasterSalt"), salt);
    }
    // A weak new master password is no key for the store either.
    const QString weak = secretFile("weak", "n3w master");
    const ProgramResult protect = reg(
        {"protect", "master", "--password-file", weak, "--master-password-file", secretFile("old", kMaster)});
    EXPECT_EQ(protect.exitCode, 2);
    EXPECT_EQ(protect.err,
              "zefrun-reg: the new master password in " + weak.toStdString() +
                  " is weak: it has fewer than 12 characters; choose a stronger one; nothing was "
                  "changed\n");
    EXPECT_EQ(stored(kOptions, "MasterSalt"), salt);
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(MasterPasswordProtection, ZefrunCliTakesTheMasterPasswordFromACommand) {
    // The shell sees printf '%s\n' followed by the password in single quotes. That works because
    // kMaster holds no single quote itself; a password with one would need escaping here.
    const QString give = QString::fromStdString("printf '%s\\n' '" + kMaster + "'");
    QProcessEnvironment fromEnvironment = noKeyring();
    fromEnvironment.insert("ZEFRUN_MASTER_PASSWORD_COMMAND", give);
    // The same command comes in by two routes, as an option and through the environment variable;
    // the second round passes no option at all, so the variable alone must be enough.
    for (const auto& [args, env] : {std::pair{QStringList{"--master-password-command", give}, noKeyring()},
                                    std::pair{QStringList{}, fromEnvironment}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult right = cli(QStringList{"run", "alpha", "SITE WHO"} + args, env);
        EXPECT_EQ(right.exitCode, 0) << right.err;
        EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    }
    const int logins = server.connections();
    const struct {
        const char* command;
        const char* said;
    } refused[] = {
        {"printf 'c0rrect h0rse\\n'", "the master password is wrong; nothing was sent"},
        {"echo 'zefrun is not in the password store.' >&2; exit 1",
         "failed with exit code 1: zefrun is not in the password store.; nothing was sent"},
        {"true", "wrote no password on its first line"},
        {"kill -9 $$", "ended by a signal"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.command);
        const ProgramResult run =
            cli({"run", "alpha", "SITE WHO", "--master-password-command", c.command}, noKeyring());
        EXPECT_EQ(run.exitCode, 2);
        // The failing command writes to its own error output too; that text has to end up within
        // the one line, not as a second one.
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(server.connections(), logins);
    }
    // The file and the command are one choice.
    const ProgramResult both = cli({"run", "alpha", "SITE WHO", "--master-password-command", give,
                                    "--master-password-file", secretFile("right", kMaster + "\n")},
                                   noKeyring());
    EXPECT_EQ(both.exitCode, 2);
}

// First a wrong current password, which must change nothing, then the right one. Afterwards the
// old password is refused and the new one logs in to beta, a site the change itself did not name.
TEST_F(MasterPasswordProtection, AnotherMasterPasswordNeedsTheCurrentOneAndReEnciphersAll) {
    const QString current = secretFile("current", kMaster);
    const QString next = secretFile("next", "n3w master p4ss");
    const ProgramResult wrong = reg({"protect", "master", "--password-file", next, "--master-password-file",
                                     secretFile("wrong", "not it")});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("nothing was changed"), std::string::npos) << wrong.err;

    // Read after the failed attempt and before the real one, so the difference below belongs to
    // the successful change.
    const std::string salt = stored(kOptions, "MasterSalt");
    const ProgramResult change =
        reg({"protect", "master", "--password-file", next, "--master-password-file", current});
    ASSERT_EQ(change.exitCode, 0) << change.err;
    EXPECT_NE(stored(kOptions, "MasterSalt"), salt);
    EXPECT_EQ(cli({"run", "beta", "SITE WHO", "--master-password-file", current}, noKeyring()).exitCode, 2);
    const ProgramResult run = cli({"run", "beta", "SITE WHO", "--master-password-file", next}, noKeyring());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));
}

TEST_F(MasterPasswordProtection, ASiteWhosePasswordDoesNotDecipherIsNamedAndLeftAsItWas) {
    // Flips one bit in the fourth byte of the enciphered password and writes it straight into the
    // store, past the programs. The stored text must be at least four bytes long for this.
    std::string damaged = stored("Kolvenbra\\SiTES\\beta", "PassWord");
    damaged[3] ^= 0x40;
    TRegIniFile("Kolvenbra\\SiTES").WriteString("beta", "PassWord", damaged);
    const ProgramResult unprotect =
        reg({"unprotect", "--yes", "--master-password-file", secretFile("current", kMaster)});
    // 1, not the 2 of a refusal: the change went through, but one site could not be carried over.
    // The error output names that site.
    EXPECT_EQ(unprotect.exitCode, 1);
    EXPECT_NE(
        unprotect.err.find("site beta: its password does not decipher under the old key; left unchanged"),
        std::string::npos)
        << unprotect.err;
    // The damaged bytes are kept exactly; enciphering a wrongly deciphered value again would
    // destroy what is left of the password.
    EXPECT_EQ(stored("Kolvenbra\\SiTES\\beta", "PassWord"), damaged);
    EXPECT_EQ(stored(kOptions, "CipherKey"), "tarqel47");
    // alpha was re-enciphered in spite of beta, and it now logs in without a master password.
    EXPECT_EQ(cli({"run", "alpha", "SITE WHO"}, noKeyring()).exitCode, 0);
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(MasterPasswordProtection, ASiteAddedFromTheConsoleIsSavedUnderTheKeyInForce) {
    // Ends with an option that still lacks its value, so each call below completes the list with
    // its own password file.
    const QStringList add{"site",
                          "add",
                          "gamma",
                          "--host",
                          "127.0.0.1",
                          "--port",
                          QString::number(server.port()),
                          "--user",
                          "gus",
                          "--security",
                          "none",
                          "--password-stdin",
                          "--master-password-file"};
    // The third argument is the site's password, given on standard input; the master password
    // comes from the file. The two must not be mixed up: only the wrong master password stops this
    // save.
    const ProgramResult wrong =
        cli(add + QStringList{secretFile("wrong", "not it")}, noKeyring(), "g-secret\n");
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_NE(wrong.err.find("the master password is wrong; nothing was saved"), std::string::npos)
        << wrong.err;
    EXPECT_EQ(stored("Kolvenbra\\SiTES\\gamma", "LogIn"), "<missing>");

    const QString master = secretFile("master", kMaster);
    const ProgramResult added = cli(add + QStringList{master}, noKeyring(), "g-secret\n");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    // The scan checks the sites in this map. gamma was saved by zefrun-cli and not by saveSite, so
    // it has to be entered here, or a password stored under the default key would go unnoticed.
    passwords["gamma"] = "g-secret";
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    const ProgramResult run =
        cli({"run", "gamma", "SITE WHO", "--master-password-file", master}, noKeyring());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS g-secret"));
}

TEST_F(MasterPasswordProtection, ALockBelowTodaysCostsIsRaisedToThemAtTheNextUnlock) {
    // The store as a release with cheaper costs left it.
    const KeyInForce now = ProfileKeyInForce([](int) { return std::optional(SecretBytes(kMaster)); });
    // One pass over 8 * 1024 KiB, 8 MiB, against today's three passes over 128 MiB. The result is
    // a pair: the lock to be recorded and the key derived with it.
    auto [cheap, cheapKey] = NewMasterLock(SecretBytes(kMaster), 1, 8 * 1024);
    // Moves the key into the change, so cheapKey must not be used after this. The lock goes in
    // beside it, because a key stored without its salt and costs could not be derived again.
    ChangeProfileKey(now, {std::move(cheapKey), {Protection::MasterPassword, {}, cheap}});
    ASSERT_EQ(stored(kOptions, "MasterCost"), "argon2id t=1 m=8192 p=1");
    const std::string cheapSalt = stored(kOptions, "MasterSalt");

    // The password itself does not change in this test; the same file has to open the cheap lock
    // and then the raised one.
    const QString master = secretFile("master", kMaster);
    const ProgramResult first =
        cli({"run", "alpha", "SITE WHO", "--master-password-file", master}, noKeyring());
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    // An ordinary login raised the costs. Other costs and a new salt give another key, so the
    // stored passwords had to be enciphered again in the same step.
    EXPECT_EQ(stored(kOptions, "MasterCost"), "argon2id t=3 m=131072 p=1");
    EXPECT_NE(stored(kOptions, "MasterSalt"), cheapSalt);
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    // Reads the site the first run did not use: its password must have been carried over to the
    // new key as well, or this login would fail.
    const ProgramResult again =
        cli({"run", "beta", "SITE WHO", "--master-password-file", master}, noKeyring());
    EXPECT_EQ(again.exitCode, 0) << again.err;
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));
}
