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

// Drives the window over a store with two saved sites and compares what it shows with what the
// store, the scripted server and the child programs see. Answers to dialogs are queued before the
// step that opens them, because creating the window or triggering the menu item runs through its
// dialogs before it returns. A key moved by the menu is checked from both sides: the window loads
// a site again, and zefrun-cli logs in as a separate process that shares only the store and the
// keyring.
const std::string kOptions = "Kolvenbra\\Options";
const std::string kMaster = "c0rrect h0rse b4ttery";

// The values go to answerQuestion as the choice in the menu's question, so kKeyring is 0 and kNone
// is 2, and their order has to match the choices offered there. The underscore keeps kMaster_
// apart from the password text kMaster.
enum Choice { kKeyring, kMaster_, kNone, kCancel };

} // namespace

class WindowProtection : public ProtectionTest {
protected:
    // Both sites are in the store before a window is started; they are the "2 saved site(s)" that
    // the menu's messages count.
    void SetUp() override {
        saveSite("alpha", "bob", "Sup3r-S3cret-alpha");
        saveSite("beta", "eve", "an0ther-s3cret-beta");
    }
    void protectWithMaster() {
        const ProgramResult protect =
            reg({"protect", "master", "--password-file", secretFile("new", kMaster)});
        ASSERT_EQ(protect.exitCode, 0) << protect.err;
    }
    // The window started anew on the store, its dialogs answered by the script.
    void restart() {
        h.destroy();
        h.create();
    }
    // Selecting the old text first makes the typed name replace it. The tests read the site's
    // fields right after this call, so the window has to load them while it handles the keys.
    void typeSite(const QString& name) {
        h->SiteName->setFocus();
        h->SiteName->lineEdit()->selectAll();
        QTest::keyClicks(h->SiteName->lineEdit(), name);
    }
    // Keeps the order and the repeats, so a question asked three times gives three entries; plain
    // questions and messages are left out.
    QStringList maskedPrompts() {
        QStringList prompts;
        for (const ShownDialog& d : h.dialogs().shown())
            if (d.kind == ShownDialog::Input && d.masked) prompts << d.text;
        return prompts;
    }

    // Tests start the window themselves once the store is prepared, since the protection is looked
    // up at start. As a member of the derived class, the harness is destroyed before the store and
    // the server of the base class.
    FormHarness h{false};
};

TEST_F(WindowProtection, TheMasterPasswordIsAskedAtStartAndASecondTryMayBeRight) {
    protectWithMaster();
    h.destroy();
    // The splash stays on top of everything; it would cover the question.
    QWidget splash(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.show();
    bool splashHidden = false;
    // The splash has to be looked at while the question is open: by the time h.create() returns it
    // is visible again, as the check below expects.
    h.dialogs().onNextDialog([&](const ShownDialog&) { splashHidden = !splash.isVisible(); });
    h.dialogs().answerInput("not the master password");
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h.create();
    EXPECT_TRUE(splashHidden);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_EQ(maskedPrompts(),
              (QStringList{"Master password of the saved passwords:",
                           "Wrong master password. Master password of the saved passwords:"}));
    EXPECT_EQ(h->MessagePanel()->text(), "");

    typeSite("alpha");
    EXPECT_EQ(h->Password->text(), "Sup3r-S3cret-alpha");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return h->StatePanel()->text() == "ONLINE"; }));
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(WindowProtection, CancelOrThreeWrongTriesOpenTheWindowWithEmptyPasswordsAndSayWhy) {
    protectWithMaster();
    // The empty answer stands for a cancelled prompt and ends the asking after one question, while
    // wrong answers are allowed three.
    const struct {
        const char* what;
        QStringList answers;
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
        // Without this the second case would also count the prompt of the first, 1 + 3 = 4 instead
        // of 3.
        h.dialogs().clear();
        for (const QString& answer : c.answers)
            h.dialogs().answerInput(answer);
        h.create();
        EXPECT_EQ(maskedPrompts().size(), c.prompts);
        EXPECT_EQ(h->MessagePanel()->text(), c.status);

        typeSite("alpha");
        // Being locked does not keep the site from loading: the login name appears, and only the
        // password stays empty, in the box and in the FTP client alike.
        EXPECT_EQ(h->LoginName->text(), "bob");
        EXPECT_EQ(h->Password->text(), "");
        EXPECT_EQ(h->FTP->Password, "");
        // Saved now, a password would be under no key the store knows.
        const std::string before = stored("Kolvenbra\\SiTES\\alpha", "PassWord");
        h->Password->setText("typed anew");
        QTest::mouseClick(h->bbSave, Qt::LeftButton);
        EXPECT_EQ(h.dialogs().messages().back(),
                  "Duh! The saved passwords are locked: restart Zefrun and unlock them first...");
        // The stored text is compared as it is, without deciphering, so even the same password
        // saved under another key would be noticed.
        EXPECT_EQ(stored("Kolvenbra\\SiTES\\alpha", "PassWord"), before);
    }
}

TEST_F(WindowProtection, TheMenuMovesTheKeyIntoTheKeyringAndTheNextStartReadsItWithoutAQuestion) {
    restart();
    h.dialogs().answerQuestion(kKeyring);
    h->ProtectPasswords1->trigger();
    ASSERT_EQ(h.dialogs().messages().size(), 1);
    EXPECT_EQ(h.dialogs().messages()[0],
              "The passwords of 2 saved site(s) are now protected by the desktop keyring.");
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    EXPECT_EQ(PasswordsTheStoreGivesAway(passwords), std::vector<std::string>());
    // The window goes on under the new key: a site saved now is read back by the others.
    typeSite("beta");
    EXPECT_EQ(h->Password->text(), "an0ther-s3cret-beta");
    QTest::mouseClick(h->bbSave, Qt::LeftButton);
    // The child process has to fetch the key from the keyring itself, so its login proves that the
    // window saved the site under the moved key.
    const ProgramResult run = cli({"run", "beta", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS an0ther-s3cret-beta"));

    // Forgets the question and message of the menu, so that the check for no dialogs covers the
    // new start alone.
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
    // Going back to the store asks a second question: 1 leaves the keyring in charge, and 0,
    // answered further down, carries the move out.
    h.dialogs().answerQuestion(1); // Cancel
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
    h.dialogs().answerQuestion(kNone);
    h.dialogs().answerQuestion(0);
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");
    EXPECT_EQ(stored(kOptions, "CipherKey"), "tarqel47");
    // With no session bus the key can come only from the store, so this login shows that the
    // passwords were enciphered again under it.
    EXPECT_EQ(cli({"run", "alpha", "SITE WHO"}, noKeyring()).exitCode, 0);
}

TEST_F(WindowProtection, TheMenuSetsAMasterPasswordTypedTwiceTheSame) {
    restart();
    h.dialogs().answerQuestion(kMaster_);
    // Two different entries end the attempt before anything is written, so the next attempt starts
    // over from the choice and needs both entries again.
    h.dialogs().answerInput("first");
    h.dialogs().answerInput("second");
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(h.dialogs().messages().back(), "The two master passwords differ; nothing was changed.");
    EXPECT_EQ(stored(kOptions, "Protection"), "<missing>");

    h.dialogs().answerQuestion(kMaster_);
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h.dialogs().answerInput(QString::fromStdString(kMaster));
    h->ProtectPasswords1->trigger();
    EXPECT_EQ(h.dialogs().messages().back(),
              "The passwords of 2 saved site(s) are now protected by a master password.");
    EXPECT_EQ(stored(kOptions, "Protection"), "master password");
    // The child gets no session bus, which shows that the master password alone is enough.
    const ProgramResult run = cli(
        {"run", "alpha", "SITE WHO", "--master-password-file", secretFile("given", kMaster)}, noKeyring());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS Sup3r-S3cret-alpha"));
}

TEST_F(WindowProtection, AKeyringThatCannotBeReachedLocksThePasswordsAndTheStatusSaysSo) {
    ASSERT_EQ(reg({"protect", "keyring"}).exitCode, 0);
    // Nothing in this process has reached the bus yet: the window is the first.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Both variables go after reg(), whose default environment is taken from this process at the
    // time of the call, and before restart(), which makes the window look for the bus.
    qunsetenv("DISPLAY");
    restart();
    EXPECT_TRUE(h.dialogs().shown().empty());
    EXPECT_TRUE(h->MessagePanel()->text().startsWith(
        "Saved passwords locked: the saved passwords are protected by the desktop keyring, but the desktop "
        "keyring cannot be reached"))
        << h->MessagePanel()->text().toStdString();
    typeSite("alpha");
    EXPECT_EQ(h->Password->text(), "");
    // No answer is queued, because a locked window replies with a message instead of offering the
    // choice, and the key stays where it was.
    h->ProtectPasswords1->trigger();
    EXPECT_TRUE(h.dialogs().messages().back().startsWith("The saved passwords are locked ("));
    EXPECT_EQ(stored(kOptions, "Protection"), "keyring");
}
