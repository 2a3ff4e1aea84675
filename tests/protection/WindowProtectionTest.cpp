// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the saved passwords' protection: the master password asked at start
// before any site is loaded, the passwords locked when it is not given, and File,
// "Protect Saved Passwords..." moving the key, with the real window and a real keyring.
#include "ProtectionFixture.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const std::string kOptions = "Kolvenbra\\Options";
// The same text goes through a secret file to the programs and through input boxes to the window,
// so both ways must carry its spaces unchanged.
const std::string kMaster = "c0rrect h0rse b4ttery";

// The values 0 to 3 are handed to answerQuestion as the number of the button to press, so their
// order must stay that of the menu's question. The underscore keeps kMaster_ apart from the
// password string kMaster.
enum Choice { kKeyring, kMaster_, kNone, kCancel };

} // namespace

// Two sites lie in the store before a window exists. A test then sets the protection with
// zefrun-reg, queues the dialog answers and creates the window, in that order, because the
// question for the key is asked while the window is being created.
class WindowProtection : public ProtectionTest {
protected:
    void SetUp() override {
        saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
        saveSite("beta", "eve", "an0ther-s3cret-beta");
    }
    // A failed ASSERT here leaves only this helper, not the test that called it; the test would go
    // on with an unprotected store and fail later.
    void protectWithMaster() {
        const ProgramResult protect =
            reg({"protect", "master", "--password-file", secretFile("new", kMaster)});
        ASSERT_EQ(protect.exitCode, 0) << protect.err;
    }
    // The window started anew on the store, its dialogs answered by the script.
    void restart() {
        // Answers queued before the call outlive the old window, which the tests that expect a
        // question at start rely on. Only one window exists at a time.
        h.destroy();
        h.create();
    }
    void typeSite(const QString& name) {
        // The old name is selected first so that the keys replace it, as when "beta" follows
        // "alpha". Real key clicks go through the combo box's edit field, so the site is loaded
        // the way a user's typing loads it.
        h->SiteName->setFocus();
        h->SiteName->lineEdit()->selectAll();
        QTest::keyClicks(h->SiteName->lineEdit(), name);
    }
    // Only masked input boxes count as password prompts, and repeated ones are kept in order, so a
    // test can check both how often the window asked and with which words.
    QStringList maskedPrompts() {
        QStringList prompts;
        for (const ShownDialog& d : h.dialogs().shown())
            if (d.kind == ShownDialog::Input && d.masked) prompts << d.text;
        return prompts;
    }

    // Tests call create or restart themselves, once the store and the answers are ready.
    FormHarness h{false};
};

TEST_F(WindowProtection, TheMasterPasswordIsAskedAtStartAndASecondTryMayBeRight) {
    protectWithMaster();
    // No window may be open while the answers are queued, since create below runs both prompts
    // before it returns.
    h.destroy();
    // The splash stays on top of everything; it would cover the question.
    QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.show();
    bool splashHidden = false;
    // The splash's state is noted at the moment the first dialog appears. After create it would be
    // too late, for the splash is visible again by then.
    h.dialogs().onNextDialog([&](const ShownDialog&) { splashHidden = !splash.isVisible(); });
    // The wrong answer uses up the first prompt and the right one the second, so two prompts are
    // expected, the second one saying why it asks again.
    h.dialogs().answerInput("not the master password");
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h.create();
    EXPECT_TRUE(splashHidden);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(maskedPrompts(),
              (QStringList{"Master password of the saved passwords:",
                           "Wrong master password. Master password of the saved passwords:"}));
    // An empty status means that the wrong try left no trace once the right password was given.
    EXPECT_EQ(h->MessagePanel()->text(), "");

    typeSite("alpha");
    // Reading the password back in clear shows that the key was obtained before the site was
    // loaded.
    EXPECT_EQ(h->Password->text(), "Sup3r-S3cret-alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(WindowProtection, CancelOrThreeWrongTriesOpenTheWindowWithEmptyPasswordsAndSayWhy) {
    protectWithMaster();
    const struct {
        const char* what;
        QStringList answers;
        // One refusal ends the asking at once, while wrong answers bring a new prompt up to the
        // third: {"one", "two", "three"} gives 3 prompts and no fourth.
        int prompts;
        const char* status;
    } cases[] = {
        {"cancel",
         {""},
         1,
         "Saved passwords locked: the saved passwords are protected by a master password, and none was "
         "given"},
        {"three wrong",
         {"one", "two", "three"},
         3,
         "Saved passwords locked: the master password was wrong 3 times"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.destroy();
        // Without this the second case would also count the prompt and boxes of the first: 4
        // prompts instead of 3.
        h.dialogs().clear();
        for (const QString& answer : c.answers)
            h.dialogs().answerInput(answer);
        h.create();
        EXPECT_EQ(maskedPrompts().size(), c.prompts);
        EXPECT_EQ(h->MessagePanel()->text(), c.status);
        // The reason is what follows the prefix in the status, for example "the master password
        // was wrong 3 times". The box at start and the refused SAVE must give that same reason, so
        // it is cut out once and reused.
        const QString why = QString(c.status).mid(QString("Saved passwords locked: ").size());
        // Said in a box too, which the next status text cannot take away.
        EXPECT_EQ(h.dialogs().messages(),
                  QStringList{"The saved passwords are locked: " + why +
                              ".\nSites load without their passwords. File, \"Unlock Saved Passwords...\" "
                              "asks for their key again."});

        typeSite("alpha");
        EXPECT_EQ(h->LoginName->text(), "bob");
        EXPECT_EQ(h->Password->text(), "");
        // The FTP component holds its own copy of the password; it must be empty too, or a login
        // could use a value the field does not show.
        EXPECT_EQ(h->FTP->Password, "");
        // Saved now, a password would be under no key the store knows.
        const std::string before = stored("Kolvenbra\\SiTES\\alpha", "PassWord");
        h->Password->setText("typed anew");
        QTest::mouseClick(h->bbSave, Qt::LeftButton);
        EXPECT_EQ(h.dialogs().messages().back(),
                  "Duh! The saved passwords are locked: " + why +
                      ".\nNothing was saved. File, \"Unlock Saved Passwords...\" asks for their key again.");
        EXPECT_EQ(stored("Kolvenbra\\SiTES\\alpha", "PassWord"), before);
    }
}

TEST_F(WindowProtection, TheMenuMovesTheKeyIntoTheKeyringAndTheNextStartReadsItWithoutAQuestion) {
    restart();
    // Queued after restart, because this answer belongs to the menu's question; the start itself
    // asks nothing while the store is unprotected.
    h.dialogs().answerQuestion(kKeyring);
    h->ProtectPasswords1->trigger();
    // An ASSERT, because the next line reads element 0, which must exist.
    ASSERT_EQ(h.dialogs().messages().size(), 1);
    EXPECT_EQ(h.dialogs().messages()[0],
              "The passwords of 2 saved site(s) are now protected by the desktop keyring.");
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    // The empty list means that none of the fixture's known passwords can be had with what the
    // store alone holds.
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    // The window goes on under the new key: a site saved now is read back by the others.
    typeSite("beta");
    EXPECT_EQ(h->Password->text(), "an0ther-s3cret-beta");
    // SAVE writes beta again under the new key, and zefrun-cli then reads it as a separate
    // process, so the two must agree on the key without sharing memory.
    QTest::mouseClick(h->bbSave, Qt::LeftButton);
    const ProgramResult run = cli({"run", "beta", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));

    // Dropping the earlier dialogs lets the empty list below speak for the second start alone.
    h.dialogs().clear();
    restart();
    EXPECT_TRUE(h.dialogs().shown().empty());
    typeSite("alpha");
    EXPECT_EQ(h->Password->text(), "Sup3r-S3cret-alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    QTest::mouseClick(h->bbLogoff, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "OFFLiNE"; }));

    // Back to the key in the store, after the question.
    h.dialogs().answerQuestion(kNone);
    // Leaving protection takes two answers: the choice, then a confirmation where 1 cancels and 0
    // goes on. The cancelled round must leave "keyring" in the store.
    h.dialogs().answerQuestion(1); // Cancel
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    h.dialogs().answerQuestion(kNone);
    h.dialogs().answerQuestion(0);
    h->ProtectPasswords1->trigger();
    // An unprotected store has no Protection value at all, so the tests look for a missing value,
    // not for one that says none.
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "tarqel47");
    // With the keyring out of reach the run can succeed only if the key in the store is enough by
    // itself.
    EXPECT_EQ(cli({"run", "alpha", "SITE WHO"}, noKeyring()).exitCode, 0);
}

TEST_F(WindowProtection, TheMenuSetsAMasterPasswordTypedTwiceTheSame) {
    restart();
    h.dialogs().answerQuestion(kMaster_);
    // The two typings are compared only after both are given, so two answers are needed even for a
    // refusal.
    h.dialogs().answerInput("the first l0ng one");
    h.dialogs().answerInput("the second l0ng one");
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(h.dialogs().messages().back(), "The two master passwords differ; nothing was changed.");
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");

    // A weak one is said to be weak and asked for again.
    h.dialogs().answerQuestion(kMaster_);
    // Twelve characters, long enough for the length rule, so it is refused only for being common.
    // A weak password is turned down after its first typing: three answers serve here, one refused
    // and two that match.
    h.dialogs().answerInput("Password1234");
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h->ProtectPasswords1->trigger();
    // The first message, about the differing passwords, is from the round before and is skipped.
    EXPECT_EQ(h.dialogs().messages().mid(1),
              (QStringList{"That master password is weak: it is a common password. Choose a stronger one.",
                           "The passwords of 2 saved site(s) are now protected by a master password."}));
    EXPECT_EQ(stored(kOptions, "Protection"), "master password");
    // No keyring is offered to this run, so the master password from the file must be all that is
    // needed.
    const ProgramResult run = cli(
        {"run", "alpha", "SITE WHO", "--master-password-file", secretFile("given", kMaster)}, noKeyring());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(WindowProtection, AKeyringThatCannotBeReachedLocksThePasswordsAndTheStatusSaysSo) {
    // The keyring must still be reachable for this step, so it comes before the environment is
    // emptied.
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    // Nothing in this process has reached the bus yet: the window is the first.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without an address, D-Bus libraries can find or start a session bus by way of the X display,
    // so that variable has to go as well.
    qunsetenv("DISPLAY");
    restart();
    // Just the box that tells of the lock: a keyring that fails must not turn into a prompt for a
    // master password.
    ASSERT_EQ(h.dialogs().shown().size(), 1u);
    // Only the beginning is compared, because the text after it may give a cause that differs
    // between systems.
    EXPECT_TRUE(h.dialogs().messages()[0].startsWith(
        "The saved passwords are locked: the saved passwords are protected by the desktop keyring, but the "
        "desktop keyring cannot be reached"))
        << h.dialogs().messages()[0].toStdString();
    EXPECT_TRUE(h->MessagePanel()->text().startsWith(
        "Saved passwords locked: the saved passwords are protected by the desktop keyring, but the desktop "
        "keyring cannot be reached"))
        << h->MessagePanel()->text().toStdString();
    typeSite("alpha");
    EXPECT_EQ(h->Password->text(), "");
    // No answer is queued, since the menu must refuse before it offers a choice: moving the
    // passwords to a new key needs the old one, which a locked window does not have.
    h->ProtectPasswords1->trigger();
    EXPECT_TRUE(h.dialogs().messages().back().startsWith("The saved passwords are locked: "));
    EXPECT_TRUE(h.dialogs().messages().back().contains("Their protection cannot be changed until they are "
                                                       "unlocked."));
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
}

// Another program changes the key while the window is open: the window's next SAVE reads
// the new key (the keyring and the store without a question, a master password through
// its box) and writes under it, and its next LOGiN sends the password as saved.
struct KeyChange {
    // Shown in failure output and turned into the test's name, so it must differ between the rows
    // even after its spaces become underscores.
    const char* what;
    // True when the store is under the master password before the window starts, which then needs
    // an answer queued for its first prompt.
    bool masterAtStart;
    QStringList change;   // zefrun-reg's arguments; "MASTER" stands for a file of the master password
    const char* question; // what the window asks, empty for none
    // Tells whether zefrun-cli must be given the master password file to read the store after the
    // change.
    bool masterAfter;
    // False where the new key lies in the store itself, as after unprotect; the check that the
    // store gives nothing away would fail there.
    bool protectedAfter;
};

// GoogleTest finds this by argument type and prints the row's name; without it a failure would
// show the raw bytes of the struct.
void PrintTo(const KeyChange& change, std::ostream* out) {
    *out << change.what;
}

// The parameter comes in through WithParamInterface because WindowProtection already derives from
// the GoogleTest base class; TestWithParam would bring that base in a second time.
class KeyChangedMeanwhile : public WindowProtection, public ::testing::WithParamInterface<KeyChange> {
protected:
    // The rows are built before any fixture exists, so they cannot name a file yet. "MASTER" is
    // replaced in a copy of the arguments at run time, and the row stays unchanged.
    QStringList withMasterFile(QStringList args) {
        for (QString& arg : args)
            if (arg == "MASTER") arg = secretFile("master", kMaster);
        return args;
    }
};

TEST_P(KeyChangedMeanwhile, TheWindowSavesAndLogsInUnderTheKeyInForce) {
    const KeyChange& c = GetParam();
    if (c.masterAtStart) {
        protectWithMaster();
        // Queued before restart, which asks for it while creating the window.
        h.dialogs().answerInput(QString::fromStdString(kMaster));
    }
    restart();
    typeSite("alpha");
    ASSERT_EQ(h->Password->text(), "Sup3r-S3cret-alpha");
    // The change is made by another process with alpha loaded in the window, which therefore still
    // holds the earlier key.
    const ProgramResult change = reg(withMasterFile(c.change));
    ASSERT_EQ(change.exitCode, 0) << change.err;
    // Clears the prompt of the start, so that the lists below hold only what SAVE brought up.
    h.dialogs().clear();
    // Tests the first character: an empty question begins with the terminating zero and queues no
    // answer.
    if (*c.question) h.dialogs().answerInput(QString::fromStdString(kMaster));

    h->Password->setText("n3w-alpha-s3cret");
    QTest::mouseClick(h->bbSave, Qt::LeftButton);
    // The fixture's list must follow the SAVE, or the check further down would search the store
    // for a password that is no longer in it.
    passwords["alpha"] = "n3w-alpha-s3cret";
    // The reason for asking stands on a line of its own above the usual prompt, so a row's
    // question is only the first line of the expected text.
    const QStringList asked =
        *c.question ? QStringList{QString(c.question) + "\nMaster password of the saved passwords:"}
                    : QStringList();
    EXPECT_EQ(maskedPrompts(), asked);
    EXPECT_TRUE(h.dialogs().messages().isEmpty()) << h.dialogs().messages().join("|").toStdString();
    // Saved under the key in force: another program reads it; a protected store gives it
    // away under no key it holds.
    const QStringList key =
        c.masterAfter ? QStringList{"--master-password-file", secretFile("given", kMaster)} : QStringList();
    const ProgramResult run = cli(QStringList{"run", "alpha", "SITE WHO"} + key);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS n3w-alpha-s3cret"));
    // Run only for the rows whose key is kept out of the store.
    if (c.protectedAfter) {
        EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    }

    // The window's own LOGiN of the site loaded anew sends the password saved.
    typeSite("beta");
    EXPECT_EQ(h->Password->text(), "an0ther-s3cret-beta");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));
    // An empty password would arrive as a bare PASS, with or without the space. hasReceived
    // compares whole lines here, or the PASS line expected above would count as one.
    EXPECT_FALSE(server.hasReceived("PASS ") || server.hasReceived("PASS"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeyChangedMeanwhile,
    ::testing::Values(
        KeyChange{"protect master",
                  false,
                  {"protect", "master", "--password-file", "MASTER"},
                  "Another program put the saved passwords under a master password (they were under no "
                  "protection).",
                  true,
                  true},
        KeyChange{"rekey of a master password",
                  true,
                  {"rekey", "--master-password-file", "MASTER"},
                  "Another program gave the saved passwords a new master password lock.",
                  true,
                  true},
        KeyChange{"protect keyring", false, {"protect", "keyring"}, "", false, true},
        KeyChange{"rekey of the key in the store", false, {"rekey", "tarqel47", "n3w-k3y"}, "", false, false},
        KeyChange{
            "unprotect", true, {"unprotect", "--yes", "--master-password-file", "MASTER"}, "", false, false}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names: "protect master"
        // becomes "protect_master".
        std::string name = info.param.what;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST_F(WindowProtection, AChangedKeyThatIsNotGivenLocksTheSaveAndTheLoginUntilUnlocked) {
    restart();
    // Loaded while the store is still unprotected, so the window holds a key that the next line
    // makes out of date.
    typeSite("alpha");
    protectWithMaster();
    // Read after the protection was set, since that step encrypts the password anew; an earlier
    // copy would differ even with nothing saved.
    const std::string before = stored("Kolvenbra\\SiTES\\alpha", "PassWord");
    h.dialogs().clear();
    h.dialogs().cancelInput();
    h->Password->setText("n3w-alpha-s3cret");
    QTest::mouseClick(h->bbSave, Qt::LeftButton);
    // Two reasons are joined: what the other program did, then why the window has no key now. The
    // same text is expected in the SAVE box, the LOGiN box and the status.
    const QString why = "another program put the saved passwords under a master password (they were under no "
                        "protection); the saved passwords are protected by a master password, and none was "
                        "given";
    EXPECT_EQ(
        h.dialogs().messages(),
        QStringList{"Duh! The saved passwords are locked: " + why +
                    ".\nNothing was saved. File, \"Unlock Saved Passwords...\" asks for their key again."});
    EXPECT_EQ(stored("Kolvenbra\\SiTES\\alpha", "PassWord"), before);

    // LOGiN sends nothing: no USER, no empty PASS for the server to count as a failure.
    h.dialogs().clear();
    // Loading the site again replaces the text typed into the field, and the lock leaves it empty.
    typeSite("alpha");
    EXPECT_EQ(h->Password->text(), "");
    EXPECT_TRUE(h.dialogs().shown().empty()) << "locked already: said at the SAVE";
    h.dialogs().clear();
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    EXPECT_EQ(
        h.dialogs().messages(),
        QStringList{"Duh! The saved passwords are locked: " + why +
                    ".\nLOGiN would send no password: type the site's password into its field, or unlock "
                    "them. File, \"Unlock Saved Passwords...\" asks for their key again."});
    // The refusal comes before any connection is made, not merely before the PASS.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(h->MessagePanel()->text(), "Saved passwords locked: " + why);

    // Unlocked from the menu, the loaded site has its password and LOGiN sends it.
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    // Unlocking fills in the password of the site already loaded; no name is typed again before
    // the field is checked.
    h->UnlockPasswords1->trigger();
    EXPECT_EQ(h->MessagePanel()->text(), "Saved passwords unlocked");
    // The old password, because the refused SAVE never wrote "n3w-alpha-s3cret".
    EXPECT_EQ(h->Password->text(), "Sup3r-S3cret-alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(WindowProtection, LockedAtStartLoginSendsOnlyAPasswordTypedIntoTheField) {
    protectWithMaster();
    h.destroy();
    h.dialogs().cancelInput();
    h.create();
    typeSite("alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    // First the refusal with the field empty; the same click must work once something has been
    // typed.
    EXPECT_TRUE(h.dialogs().messages().back().startsWith("Duh! The saved passwords are locked: "));
    EXPECT_EQ(server.connections(), 0);

    h->Password->setFocus();
    // Typed as keys, as a user would. The lock covers the saved passwords only, so this text is
    // sent although they stay locked.
    QTest::keyClicks(h->Password, "Sup3r-S3cret-alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
    // The earlier refused click must not have sent an empty password either.
    EXPECT_FALSE(server.hasReceived("PASS ") || server.hasReceived("PASS"));
}

TEST_F(WindowProtection, UnlockSaysSoWhenNothingIsLockedAndAsksAgainWhenItIs) {
    restart();
    // Nothing is locked, so the menu only says so and must not ask for a password.
    h->UnlockPasswords1->trigger();
    EXPECT_EQ(h.dialogs().messages(),
              QStringList{"The saved passwords are not locked: their key is in force."});

    protectWithMaster();
    h.destroy();
    h.dialogs().clear();
    h.create(); // no answer: cancelled
    // One wrong try, then a cancel. With the unanswered prompt at start that makes the three
    // prompts below, and the wording about a wrong password appears only straight after a wrong
    // try.
    h.dialogs().answerInput("wrong");
    h.dialogs().cancelInput();
    h->UnlockPasswords1->trigger();
    EXPECT_EQ(
        maskedPrompts(),
        (QStringList{"Master password of the saved passwords:", "Master password of the saved passwords:",
                     "Wrong master password. Master password of the saved passwords:"}));
    // A cancel after a wrong try is reported as no password given, not as a count of wrong ones.
    EXPECT_TRUE(h.dialogs().messages().back().startsWith(
        "The saved passwords are locked: the saved passwords are protected by a master password, and none "
        "was given."));
    EXPECT_TRUE(h->PasswordsLocked());
}

TEST_F(WindowProtection, ASiteLoadedAfterAChangedKeyIsNotGivenSaysSoInABox) {
    restart();
    protectWithMaster();
    h.dialogs().clear();
    h.dialogs().cancelInput();
    // Here loading alone meets the changed key: nothing has been saved since, so the question and
    // its cancel belong to this line.
    typeSite("beta");
    // The user name is still shown; only the password is held back.
    EXPECT_EQ(h->LoginName->text(), "eve");
    EXPECT_EQ(h->Password->text(), "");
    EXPECT_EQ(h->FTP->Password, "");
    EXPECT_EQ(
        h.dialogs().messages(),
        QStringList{"The saved passwords are locked: another program put the saved passwords under a master "
                    "password (they were under no protection); the saved passwords are protected by a master "
                    "password, and none was given.\nSites load without their passwords. File, \"Unlock Saved "
                    "Passwords...\" asks for their key again."});
}
