// SPDX-License-Identifier: GPL-3.0-or-later
// No silent downgrade: an import never changes how a protected store's passwords are
// protected, and lock values left without a protection kind are a damaged record that
// every program refuses, never a store without protection.
#include "ProtectionFixture.h"
#include "form/FormHarness.h"

#include <QLabel>

namespace {

// In the form stored() takes: it cuts at the last backslash, so "Kolvenbra" is opened and
// "Options" is the section read.
const std::string kOptions = "Kolvenbra\\Options";
const std::string kMaster = "c0rrect h0rse b4ttery";
// Follows the program's name and the file's path in the refusal. The test compares the whole error
// output with it, so a changed word or an extra line fails.
const char* const kRefused =
    ": it changes how the saved passwords are protected (HKEY_CURRENT_USER\\Kolvenbra\\"
    "Options); only protect, unprotect and rekey change that; nothing was imported";

} // namespace

// Each test begins with one site saved in an unprotected store. The tests change the store through
// child processes and read it back with stored(), so they check what is kept as well as what the
// programs report.
class NoDowngrade : public ProtectionTest {
protected:
    void SetUp() override { saveSite("alpha", "bob", "Sup3r-S3cret-alpha"); }
    void protectWithMaster() {
        const ProgramResult protect =
            reg({"protect", "master", "--password-file", secretFile("new", kMaster)});
        ASSERT_EQ(protect.exitCode, 0) << protect.err;
    }
    // Puts the REGEDIT4 header and its blank line before lines, which bring their own CRLF ends.
    // Each call overwrites the same file.reg, the name the expected refusal carries.
    ProgramResult import(const std::string& lines) {
        return reg({"import", secretFile("file.reg", "REGEDIT4\r\n\r\n" + lines)});
    }

    // As a member of the derived class it is destroyed before the fixture's temp and server.
    FormHarness h{false};
};

// The cases run one after another on the same store with nothing reset between them, so each
// refusal has to leave the record whole for the next.
TEST_F(NoDowngrade, AnImportNeverChangesTheProtectionOfAProtectedStore) {
    protectWithMaster();
    const struct {
        const char* what;
        std::string lines;
    } refused[] = {
        {"the kind removed, a key of its own set",
         "[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"Protection\"=-\r\n\"CipherKey\"=\"attacker\"\r\n"},
        {"the whole record removed", "[-HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n"},
        {"the program's key removed", "[-HKEY_CURRENT_USER\\Kolvenbra]\r\n"},
        {"a salt of its own", "[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"MasterSalt\"=\"00112233\"\r\n"},
        {"a CipherKey beside the lock",
         "[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"CipherKey\"=\"attacker\"\r\n"},
        {"another kind", "[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"Protection\"=\"keyring\"\r\n"
                         "\"KeyringItem\"=\"0123\"\r\n"},
        // The keyring items of another store's id would be taken at the next key change.
        {"another store's id", "[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"StoreId\"=\"0123\"\r\n"},
    };
    // Read once, after the protection is set and before any import, so that every later comparison
    // is with the original salt.
    const std::string salt = stored(kOptions, "MasterSalt");
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const ProgramResult result = import(c.lines);
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_EQ(result.err, "zefrun-reg: " + temp.dir().toStdString() + "/file.reg" + kRefused + "\n");
        // A refusal has to come before anything is written: the kind and the salt are as they
        // were, and no CipherKey has appeared beside them.
        EXPECT_EQ(stored(kOptions, "Protection"), "master password");
        EXPECT_EQ(stored(kOptions, "MasterSalt"), salt);
        EXPECT_EQ(stored(kOptions, "CipherKey"), "<missing>");
    }

    // What leaves the protection as it is goes in: other keys, or the record as it stands.
    const ProgramResult sites =
        import("[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\gamma]\r\n\"HostName\"=\"h\"\r\n");
    EXPECT_EQ(sites.exitCode, 0) << sites.err;
    EXPECT_EQ(stored("Kolvenbra\\SiTES\\gamma", "HostName"), "h");
    // Exported to standard output and fed back on standard input, the record names the same
    // Options key as the refused files but changes no value. It is the change that is refused, not
    // the mention of the key.
    const ProgramResult exported = reg({"export", "HKCU\\Kolvenbra\\Options", "-"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    EXPECT_EQ(
        runProgram(ZEFRUN_REG_BINARY, {"import", "-"}, QByteArray::fromStdString(exported.out)).exitCode, 0);
    EXPECT_EQ(stored(kOptions, "MasterSalt"), salt);
}

// The counterpart of the refusals: with no lock in the store, the same kind of line that was
// refused above replaces the key.
TEST_F(NoDowngrade, AnUnprotectedStoreTakesAnImportedCipherKeyAsBefore) {
    const ProgramResult result =
        import("[HKEY_CURRENT_USER\\Kolvenbra\\Options]\r\n\"CipherKey\"=\"n3w\"\r\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(stored(kOptions, "CipherKey"), "n3w");
}

// Each round protects the store, deletes only the kind, tries the console tools and the window,
// then puts the kind back and unprotects.
TEST_F(NoDowngrade, LockValuesWithoutAKindAreADamagedRecordForEveryProgram) {
    const struct {
        const char* what;
        QStringList protect;
        const char* left;
    } cases[] = {
        {"master password", {"protect", "master", "--password-file", "MASTER"}, "MasterSalt"},
        {"keyring", {"protect", "keyring"}, "KeyringItem"},
    };
    const std::string damaged =
        "the store's record of how the saved passwords are protected is damaged (Options\\Protection)";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList protect = c.protect;
        // The match is case-sensitive: the argument "master" stays and only "MASTER" becomes the
        // file's path. The keyring case has no such argument and is left unchanged.
        protect.replaceInStrings("MASTER", secretFile("new", kMaster));
        ASSERT_EQ(reg(protect).exitCode, 0);
        // Kept before the deletion, because the end of the round writes it back.
        const std::string kind = stored(kOptions, "Protection");
        const ProgramResult removed = reg({"delete", "HKCU\\Kolvenbra\\Options", "/v", "Protection"});
        ASSERT_EQ(removed.exitCode, 0) << removed.err;
        // Proves that the lock value outlived the deletion; without it the store would look like
        // one that was never protected.
        ASSERT_NE(stored(kOptions, c.left), "<missing>");

        const ProgramResult run = cli({"run", "alpha", "SITE WHO"}, noKeyring());
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.err.find(damaged), std::string::npos) << run.err;
        const ProgramResult add = cli(
            {"site", "add", "gamma", "--host", "h", "--user", "u", "--password-stdin"}, noKeyring(), "pw\n");
        EXPECT_NE(add.exitCode, 0);
        EXPECT_NE(add.err.find(damaged), std::string::npos) << add.err;
        const ProgramResult rekey = reg({"rekey", "tarqel47", "attacker"});
        EXPECT_NE(rekey.exitCode, 0);
        EXPECT_NE(rekey.err.find(damaged), std::string::npos) << rekey.err;
        // The old window and its messages go first, so that messages()[0] below comes from this
        // opening of the store.
        h.destroy();
        h.dialogs().clear();
        h.create(false);
        EXPECT_TRUE(h->PasswordsLocked());
        ASSERT_FALSE(h.dialogs().messages().isEmpty());
        EXPECT_TRUE(h.dialogs().messages()[0].startsWith(
            QString::fromStdString("The saved passwords are locked: " + damaged)))
            << h.dialogs().messages()[0].toStdString();
        // None of the refused commands left a trace: the site was not added, no key was set, and
        // the run did not reach the server.
        EXPECT_EQ(stored("Kolvenbra\\SiTES\\gamma", "HostName"), "<missing>");
        EXPECT_EQ(stored(kOptions, "CipherKey"), "<missing>");
        EXPECT_EQ(server.connections(), 0);

        // Mended by hand, the store is unprotected again for the next case.
        ASSERT_EQ(
            reg({"add", "HKCU\\Kolvenbra\\Options", "/v", "Protection", "/d", QString::fromStdString(kind)})
                .exitCode,
            0);
        // Without this step the next round's protect would start from a store that is already
        // protected.
        const ProgramResult unprotect =
            reg({"unprotect", "--yes", "--master-password-file", secretFile("old", kMaster)});
        ASSERT_EQ(unprotect.exitCode, 0) << unprotect.err;
    }
}
