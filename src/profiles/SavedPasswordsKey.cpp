// SPDX-License-Identifier: GPL-3.0-or-later
// The saved passwords' key at the window's creation, before any site is loaded: from the
// store or the desktop keyring without a question, or opened by a master password typed
// into a masked input box, with three tries.
#include "app/MainForm.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QLabel>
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

std::optional<std::string> askMasterPassword(int attempt) {
    const OnTopWindowsHidden uncovered;
    const QString prompt = attempt == 1
                               ? QString("Master password of the saved passwords:")
                               : QString("Wrong master password. Master password of the saved passwords:");
    const QString password = dialogs().InputBox(kTitle, prompt, true);
    // Cancel gives the empty answer, and an empty master password is never set.
    if (password.isEmpty()) return std::nullopt;
    return password.toUtf8().toStdString();
}

} // namespace

void TfrmMain::KeySavedPasswords() {
    try {
        SavedKey = ProfileKeyInForce(askMasterPassword, kMasterPasswordTries);
        SAP.SetKey(SavedKey.key);
        LockedWhy.clear();
    } catch (const Exception& error) {
        // Never the default key in its place: new passwords would be saved under a key
        // the others are not under.
        SavedKey = {};
        LockedWhy = error.Message();
        MessagePanel()->setText(QString::fromStdString("Saved passwords locked: " + LockedWhy));
    }
}
