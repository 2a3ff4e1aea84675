// SPDX-License-Identifier: GPL-3.0-or-later
// The saved passwords' key: read at the window's creation, before any site is loaded, and
// again whenever another program has changed it: from the store or the desktop keyring
// without a question, or opened by a master password typed into a masked input box,
// with three tries. Locked, the passwords are neither written nor sent.
#include "app/MainForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/system/SecretMemory.h"
#include "platform/system/Win1252.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace {

constexpr int kMasterPasswordTries = 3;
const char* const kTitle = "Saved Passwords";

// A window kept on top (the splash) would hide the question; it comes back afterwards.
class OnTopWindowsHidden {
public:
    OnTopWindowsHidden() {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                window->hide();
                hidden_.push_back(window);
            }
    }
    ~OnTopWindowsHidden() {
        for (QWidget* window : hidden_)
            window->show();
    }

private:
    std::vector<QWidget*> hidden_;
};

QString sentence(const std::string& text) {
    QString shown = QString::fromStdString(text);
    if (!shown.isEmpty()) shown[0] = shown[0].toUpper();
    return shown + ".";
}

// The question, after what another program changed when that is why it is asked.
MasterPasswordSource askMasterPassword(const std::string& changed) {
    return [changed](int attempt) -> std::optional<SecretBytes> {
        const OnTopWindowsHidden uncovered;
        QString prompt = attempt == 1
                             ? QString("Master password of the saved passwords:")
                             : QString("Wrong master password. Master password of the saved passwords:");
        if (!changed.empty()) prompt = sentence(changed) + "\n" + prompt;
        QString password = dialogs().InputBox(kTitle, prompt, true);
        // Cancel gives the empty answer, and an empty master password is never set.
        if (password.isEmpty()) return std::nullopt;
        return TakeUtf8Secret(password);
    };
}

} // namespace

void TfrmMain::KeySavedPasswords(const std::string& changed) {
    SavedKey.key.clear();
    try {
        SavedKey = ProfileKeyInForce(askMasterPassword(changed), kMasterPasswordTries);
        SAP.SetKey(SavedKey.key.view());
        LockedWhy.clear();
        if (!changed.empty()) MessagePanel()->setText("Saved passwords: " + sentence(changed));
        // A cost raise at this unlock is a key change of its own.
        if (SavedKey.oldPagesLeft) WipeOldPagesOnceFree();
    } catch (const Exception& error) {
        // Never the default key in its place: new passwords would be saved under a key
        // the others are not under.
        SavedKey = {};
        LockedWhy = changed.empty() ? error.Message() : changed + "; " + error.Message();
        MessagePanel()->setText(QString::fromStdString("Saved passwords locked: " + LockedWhy));
    }
}

void TfrmMain::KeySavedPasswordsAtStart() {
    KeySavedPasswords();
    if (!PasswordsLocked()) return;
    const OnTopWindowsHidden uncovered;
    dialogs().ShowMessage(LockedNotice("", "Sites load without their passwords."));
}

bool TfrmMain::SavedKeyInForce() {
    if (PasswordsLocked()) return false;
    if (const auto changed = KeyChangeSince(SavedKey)) KeySavedPasswords(*changed);
    return !PasswordsLocked();
}

QString TfrmMain::LockedNotice(const char* prefix, const char* consequence) const {
    return QString(prefix) + "The saved passwords are locked: " + QString::fromStdString(LockedWhy) + ".\n" +
           consequence + " File, \"Unlock Saved Passwords...\" asks for their key again.";
}

bool TfrmMain::LoginPasswordReady() {
    if (SavedKeyInForce()) return true;
    // Typed by the operator while the saved ones are locked: that one is sent.
    if (Password->isModified() && !Password->text().isEmpty()) {
        std::string typed = toBytes(Password->text());
        FTP->Password = SecretBytes::taken(typed);
        return true;
    }
    dialogs().ShowMessage(LockedNotice(
        "Duh! ", "LOGiN would send no password: type the site's password into its field, or unlock them."));
    return false;
}

void TfrmMain::UnlockPasswordsClick(QObject*) {
    if (PasswordsLocked()) {
        KeySavedPasswords();
    } else if (SavedKeyInForce()) {
        dialogs().ShowMessage("The saved passwords are not locked: their key is in force.");
        return;
    }
    if (PasswordsLocked()) {
        dialogs().ShowMessage(LockedNotice("", "Sites load without their passwords."));
        return;
    }
    MessagePanel()->setText("Saved passwords unlocked");
    // The site loaded while they were locked has its password now.
    if (!SiteName->currentText().isEmpty()) SiteNameChange(SiteName);
}
