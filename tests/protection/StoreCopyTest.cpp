// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of the store file alone, taken right after a key change while the window keeps
// the store open, gives away no password: not under the old key, not under any value it
// holds, not under the default key. Where another program's open transaction keeps the
// old pages in the log, the program says so and wipes them once it ends.
#include "ProtectionFixture.h"
#include "core/key/MasterPassword.h"
#include "core/key/ProfileKeyChange.h"
#include "form/FormHarness.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>

namespace {

const std::string kMaster = "c0rrect h0rse b4ttery";
enum Choice { kKeyring, kMaster_, kNone, kCancel };

// Holds a read transaction on the store, as a long export or a script would, until a line
// comes on its standard input.
const char* const kHolder = R"(
import sqlite3, sys
c = sqlite3.connect(sys.argv[1], isolation_level=None)
c.execute("BEGIN")
c.execute("SELECT count(*) FROM key_values").fetchall()
print("held", flush=True)
sys.stdin.readline()
c.execute("COMMIT")
)";

} // namespace

class StoreCopy : public ProtectionTest {
protected:
    void SetUp() override {
        saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
        saveSite("beta", "eve", "an0ther-s3cret-beta");
        h.create(false);
    }
    // The stored PassWord values now: the passwords under the key about to go.
    std::vector<std::string> storedPasswords() {
        std::vector<std::string> values;
        for (const auto& [site, password] : passwords)
            values.push_back(stored("Kolvenbra\\SiTES\\" + site, "PassWord"));
        return values;
    }
    // The store file copied alone, as a backup or a thief takes it: what it gives away.
    std::vector<std::string> copyGivesAway(const std::vector<std::string>& oldValues) {
        const QString copy = temp.dir() + "/copy.db";
        QFile::remove(copy);
        // Copied by another program, as a backup takes it: a file of the store opened and
        // closed in this process would end this process's locks on it.
        EXPECT_EQ(runProgram("/bin/cp", {h.store().path(), copy}).exitCode, 0);
        std::vector<std::string> given;
        QFile file(copy);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        for (const std::string& value : oldValues)
            if (bytes.contains(QByteArray::fromStdString(value))) given.push_back("an old PassWord value");
        file.close();
        const QByteArray store = qgetenv("ZEFRUN_REGISTRY");
        qputenv("ZEFRUN_REGISTRY", copy.toLocal8Bit());
        const auto back = qScopeGuard([&] { qputenv("ZEFRUN_REGISTRY", store); });
        for (const std::string& site : PasswordsTheStoreGivesAway(passwords))
            given.push_back(site);
        return given;
    }
    void startHolder(QProcess& holder) {
        holder.start("/usr/bin/python3", {"-c", kHolder, h.store().path()});
        ASSERT_TRUE(holder.waitForStarted());
        ASSERT_TRUE(
            waitUntil([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }));
        ASSERT_EQ(holder.readLine(), "held\n") << holder.readAllStandardError().toStdString();
    }
    // The store under a master password lock below today's costs, as an older release made
    // it: the next unlock raises the costs, a key change of its own.
    void cheapLock() {
        auto [cheap, cheapKey] = NewMasterLock(SecretBytes(kMaster), 1, 8 * 1024);
        ChangeProfileKey(ProfileKeyInForce([](int) { return std::optional(SecretBytes(kMaster)); }),
                         {std::move(cheapKey), {Protection::MasterPassword, {}, cheap}});
        ASSERT_EQ(stored("Kolvenbra\\Options", "MasterCost"), "argon2id t=1 m=8192 p=1");
    }
    // The window's status while holder keeps the old pages, and once it lets them go.
    void windowWipesOnceReleased(QProcess& holder) {
        EXPECT_EQ(h->MessagePanel()->text(),
                  "Another program's open transaction keeps the old key's pages in the "
                  "store: they are wiped once it ends");
        release(holder);
        ASSERT_TRUE(waitUntil(
            [&] { return h->MessagePanel()->text() == "The old key's pages are wiped from the store"; }));
    }
    void release(QProcess& holder) {
        holder.write("\n");
        ASSERT_TRUE(holder.waitForFinished());
        ASSERT_EQ(holder.exitCode(), 0) << holder.readAllStandardError().toStdString();
    }

    FormHarness h{false};
};

TEST_F(StoreCopy, AKeyChangeByAnyProgramLeavesNoOldPageInTheFileAlone) {
    const struct {
        const char* what;
        bool masterBefore;
        QStringList change; // zefrun-reg's arguments, "MASTER" the master password's file; none: the menu
    } cases[] = {
        {"zefrun-reg protect master", false, {"protect", "master", "--password-file", "MASTER"}},
        {"zefrun-reg rekey", true, {"rekey", "--master-password-file", "MASTER"}},
        {"zefrun-reg protect keyring", true, {"protect", "keyring", "--master-password-file", "MASTER"}},
        {"the window's menu", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.masterBefore && stored("Kolvenbra\\Options", "Protection") == "<missing>") {
            const ProgramResult run =
                reg({"protect", "master", "--password-file", secretFile("new", kMaster)});
            ASSERT_EQ(run.exitCode, 0) << run.err;
        } else if (!c.masterBefore && stored("Kolvenbra\\Options", "Protection") != "<missing>") {
            const auto run =
                reg({"unprotect", "--yes", "--master-password-file", secretFile("old", kMaster)});
            ASSERT_EQ(run.exitCode, 0) << run.err;
        }
        h.destroy();
        h.dialogs().clear();
        if (c.masterBefore) h.dialogs().answerInput(QString::fromStdString(kMaster));
        h.create(false);
        const std::vector<std::string> old = storedPasswords();
        if (c.change.isEmpty()) {
            h.dialogs().answerQuestion(kMaster_);
            h.dialogs().answerInput(QString::fromStdString(kMaster));
            h.dialogs().answerInput(QString::fromStdString(kMaster));
            h->ProtectPasswords1->trigger();
            EXPECT_EQ(h.dialogs().messages().back(),
                      "The passwords of 2 saved site(s) are now protected by a master password.")
                << h.dialogs().messages().join("|").toStdString();
        } else {
            QStringList args = c.change;
            args.replaceInStrings("MASTER", secretFile("master", kMaster));
            const ProgramResult run = reg(args);
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
        EXPECT_EQ(copyGivesAway(old), std::vector<std::string>());
    }
}

TEST_F(StoreCopy, ZefrunRegWaitsForAnOpenTransactionToEndAndSaysSo) {
    const std::vector<std::string> old = storedPasswords();
    QProcess holder;
    startHolder(holder);
    QProcess protect;
    protect.setProcessEnvironment(keyringSession());
    protect.start(ZEFRUN_REG_BINARY, {"protect", "master", "--password-file", secretFile("new", kMaster)});
    QByteArray err;
    ASSERT_TRUE(waitForStandardError(protect, "waiting for it to end to wipe them", err))
        << err.toStdString();
    EXPECT_EQ(protect.state(), QProcess::Running);
    release(holder);
    ASSERT_TRUE(protect.waitForFinished(30000));
    err += protect.readAllStandardError();
    EXPECT_EQ(protect.exitCode(), 0) << err.toStdString();
    EXPECT_TRUE(err.contains("zefrun-reg: the old key's pages are wiped")) << err.toStdString();
    EXPECT_EQ(copyGivesAway(old), std::vector<std::string>());
}

TEST_F(StoreCopy, TheWindowSaysWhileAnOpenTransactionKeepsTheOldPagesAndWipesThemOnceItEnds) {
    const std::vector<std::string> old = storedPasswords();
    QProcess holder;
    startHolder(holder);
    h.dialogs().answerQuestion(kKeyring);
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(
        h.dialogs().messages().back(),
        "The passwords of 2 saved site(s) are now protected by the desktop keyring.\nAnother program's open "
        "transaction keeps the old key's pages in the store: they are wiped once it ends.");
    windowWipesOnceReleased(holder);
    EXPECT_EQ(copyGivesAway(old), std::vector<std::string>());
}

TEST_F(StoreCopy, ACostRaiseAtUnlockWipesTheOldPagesOnceAnOpenTransactionEnds) {
    const struct {
        const char* what;
        QStringList args; // the console tool's, "MASTER" the master password's file; none: the window
        const char* program;
    } cases[] = {
        {"zefrun-cli run",
         {"run", "alpha", "SITE WHO", "--master-password-file", "MASTER"},
         ZEFRUN_CLI_BINARY},
        {"zefrun-reg rekey", {"rekey", "--master-password-file", "MASTER"}, ZEFRUN_REG_BINARY},
        {"the window", {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.destroy();
        cheapLock();
        const std::vector<std::string> old = storedPasswords();
        QProcess holder;
        startHolder(holder);
        if (c.program) {
            QStringList args = c.args;
            args.replaceInStrings("MASTER", secretFile("master", kMaster));
            QProcess tool;
            tool.setProcessEnvironment(keyringSession());
            tool.start(c.program, args);
            QByteArray err;
            ASSERT_TRUE(waitForStandardError(tool, "waiting for it to end to wipe them", err))
                << err.toStdString();
            release(holder);
            // Waited with events: the scripted server answers the run in this thread.
            ASSERT_TRUE(waitUntil([&] { return tool.state() == QProcess::NotRunning; }));
            err += tool.readAllStandardError();
            EXPECT_EQ(tool.exitCode(), 0) << err.toStdString();
            EXPECT_TRUE(err.contains(": the old key's pages are wiped")) << err.toStdString();
        } else {
            h.dialogs().clear();
            h.dialogs().answerInput(QString::fromStdString(kMaster));
            h.create(false);
            windowWipesOnceReleased(holder);
        }
        EXPECT_EQ(stored("Kolvenbra\\Options", "MasterCost"), "argon2id t=3 m=131072 p=1");
        EXPECT_EQ(copyGivesAway(old), std::vector<std::string>());
    }
}
