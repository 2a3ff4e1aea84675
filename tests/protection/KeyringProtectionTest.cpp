// SPDX-License-Identifier: GPL-3.0-or-later
// The key in the desktop keyring: protect, log in with zefrun-cli, the store copied where
// no keyring answers, rekey and unprotect, through a real GNOME Keyring.
#include "../tools/RegToolRun.h"
#include "ProtectionFixture.h"
#include "core/key/KeyringKey.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace {

const std::string kOptions = "Kolvenbra\\Options";
// Looked for in the error output of both zefrun-cli and zefrun-reg, so the two have to word it
// alike.
const char kNotInstalled[] = "the desktop keyring support is not installed (the zefrun-keyring package)";

// A copy of program in dir, where neither its folder nor the prefix above it holds the
// keyring module: a program installed without the zefrun-keyring package.
QString copiedAway(const QString& program, const QString& dir) {
    // Keeps only the part after the last slash, so /a/b/tool is copied to dir/tool. QFile::copy
    // does not overwrite, so a second copy of the same program into dir would fail the expectation
    // below.
    const QString copy = dir + "/" + program.section('/', -1);
    EXPECT_TRUE(QFile::copy(program, copy)) << copy.toStdString();
    return copy;
}

} // namespace

using KeyringProtection = ProtectionTest;

TEST_F(KeyringProtection, ProtectKeepsTheKeyInTheKeyringOnlyAndZefrunCliLogsInWithIt) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    saveSite("beta", "eve", "an0ther-s3cret-beta");
    // A control for the same scan further down: it finds both passwords while the store is under
    // the default key, so its empty result after protect means something.
    ASSERT_EQ(PasswordsTheStoreGivesAway(passwords).size(), 2u) << "the scan finds the default key";
    const ProgramResult protect = reg({"protect", "keyring"});
    ASSERT_EQ(protect.exitCode, 0) << protect.err;
    EXPECT_EQ(protect.out,
              "re-enciphering the passwords of 2 saved site(s)\n2 site(s) rekeyed, 0 left unchanged\n");

    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "<missing>");
    // The store keeps only the name of the item; the key itself has to be fetched from the keyring
    // under that name.
    const std::string item = stored(kOptions, "KeyringItem");
    const std::string key(ReadKeyringKey(item).view());
    EXPECT_GE(key.size(), 32u); // at least 128 bits, written as hexadecimal
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    // Searches the files for the key as well as for the passwords: a key left in a file would open
    // the store without the keyring.
    for (const std::string& secret :
         {key, std::string("Sup3r-S3cret-alpha"), std::string("an0ther-s3cret-beta")})
        EXPECT_FALSE(StoreFilesHold(temp.path(), secret)) << secret;

    const ProgramResult run = cli({"run", "beta", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));
    // The part of beta's password that is searched for is in lower case, as in the password
    // itself; alpha's is spelled with a capital S and would not match.
    EXPECT_EQ(run.err.find("s3cret"), std::string::npos) << run.err;
}

TEST_F(KeyringProtection, ALockedKeyringIsSaidToBeLockedNotToHoldNoItem) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    // Locked through the Secret Service itself; its unlock prompt has no display to show on.
    const ProgramResult lock = CallSecretService("", "org.freedesktop.Secret.Service.Lock",
                                                 {"array:objpath:/org/freedesktop/secrets/aliases/default"});
    ASSERT_EQ(lock.exitCode, 0) << lock.err;
    // The site is stored and its item exists, so the lock alone can stop this run.
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(
        run.err.find("the desktop keyring is locked (its unlock was refused, or there is no display to ask "
                     "on); for cron or ssh"),
        std::string::npos)
        << run.err;
    // "holds no" is the wording for an item that is missing. Said of a locked keyring, it would
    // suggest that the key is lost when unlocking is enough.
    EXPECT_EQ(run.err.find("holds no"), std::string::npos) << run.err;
    EXPECT_EQ(server.connections(), 0);
}

// The user gets one line that names the cause and both ways on: a master password file for this
// run, or protecting the store with a master password instead. Nothing goes to standard output,
// and the server sees no connection.
TEST_F(KeyringProtection, WithoutTheKeyringZefrunCliSendsNothingAndNamesTheWayOut) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"}, noKeyring());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("desktop keyring"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--master-password-file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zefrun-reg protect master"), std::string::npos) << run.err;
    EXPECT_EQ(server.connections(), 0);
}

// The store still records the keyring as its protection, so a missing item must end the run.
// Falling back to the default key would decipher the passwords wrongly and send the result to the
// server.
TEST_F(KeyringProtection, ACopiedStoreWhoseItemTheKeyringLacksIsRefusedNotReadUnderTheDefault) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    // Another account's keyring: reachable, without this store's item.
    DeleteKeyringKey(stored(kOptions, "KeyringItem"));
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("holds no \"Zefrun saved-site key\""), std::string::npos) << run.err;
    // A rekey has to read the old key before it can re-encipher anything, so it stops as well and
    // leaves the record of the protection in place.
    const ProgramResult rekey = reg({"rekey"});
    EXPECT_EQ(rekey.exitCode, 2);
    EXPECT_NE(rekey.err.find("nothing was changed"), std::string::npos) << rekey.err;
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
}

TEST_F(KeyringProtection, RekeyGivesAFreshItemAndUnprotectGoesBackToTheKeyInTheStore) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const std::string first = stored(kOptions, "KeyringItem");
    const ProgramResult rekey = reg({"rekey"});
    ASSERT_EQ(rekey.exitCode, 0) << rekey.err;
    const std::string second = stored(kOptions, "KeyringItem");
    // Each rekey makes an item under a new name instead of overwriting the old one, so both names
    // can be checked: the new one is recorded, the old one no longer reads.
    EXPECT_NE(second, first);
    EXPECT_THROW(ReadKeyringKey(first), EKeyringFailure); // the old item is gone
    // Keys given as arguments are refused while the key is kept in the keyring.
    EXPECT_EQ(reg({"rekey", "tarqel47", "other"}).exitCode, 2);

    // Without a terminal to ask on, unprotect wants --yes.
    const ProgramResult unasked = reg({"unprotect"});
    EXPECT_EQ(unasked.exitCode, 2);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");

    // Undoes each record protect made: the protection and the item name leave the store, a key
    // stands in CipherKey again, and the keyring item is removed.
    const ProgramResult unprotect = reg({"unprotect", "--yes"});
    ASSERT_EQ(unprotect.exitCode, 0) << unprotect.err;
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");
    EXPECT_EQ(stored(kOptions, "KeyringItem"), "<missing>");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "tarqel47");
    EXPECT_THROW(ReadKeyringKey(second), EKeyringFailure);
    // Run without a keyring on purpose: the login can succeed only if the store's own key is
    // enough again.
    const ProgramResult run = cli({"run", "alpha", "SITE WHO"}, noKeyring());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(KeyringProtection, ExportSaysThePasswordsAreUnderTheProtectedKey) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    // A control: the export of an unprotected store says nothing on the error output, so the note
    // below comes from the protection.
    const ProgramResult plain = reg({"export", "HKCU\\Kolvenbra", "-"});
    EXPECT_EQ(plain.err, "");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    // The note goes to the error output and the exit code stays 0, so the exported text on
    // standard output can still be piped or saved as it is. The password values are exported too,
    // still enciphered.
    const ProgramResult exported = reg({"export", "HKCU\\Kolvenbra", "-"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_NE(exported.err.find("the desktop keyring"), std::string::npos) << exported.err;
    EXPECT_NE(exportedText(exported.out).find("\"PassWord\""), std::string::npos);
}

TEST_F(KeyringProtection, WithoutTheKeyringModuleTheToolsSayItIsNotInstalledAndChangeNothing) {
    saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    const std::string item = stored(kOptions, "KeyringItem");
    // The copies run from a folder below the test's temporary one, so a module next to the built
    // programs is not found from there.
    const QString bin = temp.dir() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));

    // The keyring answers; only the module is missing.
    const ProgramResult run = runProgram(copiedAway(ZEFRUN_CLI_BINARY, bin), {"run", "alpha", "SITE WHO"}, {},
                                         60000, keyringSession());
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    ASSERT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(kNotInstalled), std::string::npos) << run.err;
    EXPECT_EQ(server.connections(), 0);

    // rekey would write both the store and the keyring. The checks below cover both: the same item
    // name is recorded and the key under it still reads, here through the test's own keyring
    // support.
    const ProgramResult rekey =
        runProgram(copiedAway(ZEFRUN_REG_BINARY, bin), {"rekey"}, {}, 60000, keyringSession());
    EXPECT_EQ(rekey.exitCode, 2);
    EXPECT_NE(rekey.err.find(kNotInstalled), std::string::npos) << rekey.err;
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    EXPECT_EQ(stored(kOptions, "KeyringItem"), item);
    EXPECT_FALSE(ReadKeyringKey(item).isEmpty()) << "the key stays in the keyring";
}
