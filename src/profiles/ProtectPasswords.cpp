// SPDX-License-Identifier: GPL-3.0-or-later
// File, "Protect Saved Passwords...": the saved passwords' key moved into the desktop
// keyring, derived from a master password, or kept in the store again. Every saved site's
// password is re-enciphered in one transaction, and SAP takes the new key.
#include "app/MainForm.h"
#include "core/key/MasterPassword.h"
#include "core/key/NewProfileKey.h"
#include "core/key/ProfileKeyChange.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/SecretMemory.h"
#include "platform/system/Win1252.h"

#include "platform/system/RunGuarded.h"

#include <QAction>
#include <QLabel>
#include <QTimer>

namespace {

// Turns a menu click into a change of key: the choice goes through newKey, which gives the new key
// or nothing, and ChangeProfileKey then takes the store from SavedKey to it. SavedKey and SAP
// follow only once that call has returned, so an exception from it leaves both on the old key. Old
// pages that could not be wiped at once are left to a repeating timer, and the closing message
// tells what was changed and what was not.
const char* const kTitle = "Protect Saved Passwords";

// In the order of the buttons in ProtectPasswordsClick, since Ask answers with a button's index:
// "No Protection" is the third, so 2, which is kNone. A button moved there has to move here too.
enum Choice { kKeyring, kMaster, kNone, kCancel };

const char* const kOldPagesWaiting =
    "Another program's open transaction keeps the old key's pages in the store: they are wiped once it ends";
constexpr int kWipeRetryMs = 200;

// Typed twice; nothing when cancelled or when the two differ (said so). A weak one is
// said to be weak and asked for again.
std::optional<SecretBytes> newMasterPassword() {
    for (;;) {
        QString typed = dialogs().InputBox(kTitle, "New master password:", true);
        if (typed.isEmpty()) return std::nullopt;
        SecretBytes first = TakeUtf8Secret(typed);
        if (auto weak = MasterPasswordWeakness(first.view())) {
            dialogs().ShowMessage(QString::fromStdString("That master password is weak: " + *weak +
                                                         ". Choose a stronger one."));
            // Back to the first box; only a first entry that passes the weakness check is asked
            // for again.
            continue;
        }
        QString again = dialogs().InputBox(kTitle, "The new master password again:", true);
        if (again.isEmpty()) return std::nullopt;
        if (TakeUtf8Secret(again) != first) {
            dialogs().ShowMessage("The two master passwords differ; nothing was changed.");
            return std::nullopt;
        }
        return first;
    }
}

// Only index 0, "&Unprotect", confirms; Cancel, index 1, leaves the key as it is.
bool unprotectConfirmed() {
    return dialogs().Ask(
               kTitle,
               "Anyone with a copy of the store can then read the saved passwords. Keep their key in "
               "the store?",
               {"&Unprotect", "Cancel"}, 1) == 0;
}

// The new key for the choice; nothing when the operator called it off.
std::optional<KeyInForce> newKey(int choice) {
    switch (choice) {
    case kKeyring:
        return NewKeyringKey();
    case kMaster:
        if (auto password = newMasterPassword()) return NewMasterKey(*password);
        return std::nullopt;
    case kNone:
        if (unprotectConfirmed()) return UnprotectedKey();
        return std::nullopt;
    }
    // Reached by kCancel, and by an answer outside the cases above.
    return std::nullopt;
}

QString outcomeText(const KeyChangeOutcome& outcome, Protection protection) {
    QString text = QString("The passwords of %1 saved site(s) are now protected by %2.")
                       .arg(outcome.rekeyed)
                       .arg(QString::fromStdString(ProtectionText(protection)));
    // Replaces the whole sentence, so it has to come before the lines appended below.
    if (protection == Protection::None)
        text = QString("The passwords of %1 saved site(s) are now under the key kept in the store.")
                   .arg(outcome.rekeyed);
    for (const SiteLeft& left : outcome.left)
        text += "\nLeft unchanged: " + fromBytes(left.site) + ": " + QString::fromStdString(left.why) + ".";
    if (!outcome.staleItem.empty())
        text +=
            "\nThe old key stays in the desktop keyring: " + QString::fromStdString(outcome.staleItem) + ".";
    if (outcome.oldPagesLeft) text += "\n" + QString(kOldPagesWaiting) + ".";
    return text;
}

} // namespace

void TfrmMain::WipeOldPagesOnceFree() {
    MessagePanel()->setText(kOldPagesWaiting);
    // Not single-shot, so it tries every 200 ms until a wipe succeeds or throws; the window owns
    // it and ends it if it closes first.
    auto* retry = new QTimer(this);
    QObject::connect(retry, &QTimer::timeout, this, [this, retry] {
        RunGuarded([&] {
            bool wiped = true;
            try {
                wiped = WipeOldKeyPages();
            } catch (...) {
                // A wipe that throws would otherwise throw again at each tick. deleteLater,
                // because this runs inside the timer's own signal.
                retry->deleteLater();
                throw;
            }
            if (!wiped) return;
            retry->deleteLater();
            MessagePanel()->setText("The old key's pages are wiped from the store");
        });
    });
    retry->start(kWipeRetryMs);
}

void TfrmMain::WirePasswordProtection() {
    WireHandler(ProtectPasswords1, &QAction::triggered, &TfrmMain::ProtectPasswordsClick);
    WireHandler(UnlockPasswords1, &QAction::triggered, &TfrmMain::UnlockPasswordsClick);
}

void TfrmMain::ProtectPasswordsClick(QObject*) {
    // This also reads the key afresh when another program has changed it, so the change below
    // starts from the key the store is under now.
    if (!SavedKeyInForce()) {
        dialogs().ShowMessage(
            LockedNotice("", "Their protection cannot be changed until they are unlocked."));
        return;
    }
    const QString now = QString::fromStdString(ProtectionText(SavedKey.protection.kind));
    const int choice =
        dialogs().Ask(kTitle, "The saved passwords are protected by " + now + ". Protect them with:",
                      {"Desktop &Keyring", "&Master Password", "&No Protection", "Cancel"}, kCancel);
    std::optional<KeyInForce> to = newKey(choice);
    if (!to) return;
    const KeyChangeOutcome outcome = ChangeProfileKey(SavedKey, *to);
    SavedKey = std::move(*to);
    // The view is taken from SavedKey, as the key in "to" has been moved away by now.
    SAP.SetKey(SavedKey.key.view());
    if (outcome.oldPagesLeft) WipeOldPagesOnceFree();
    dialogs().ShowMessage(outcomeText(outcome, SavedKey.protection.kind));
}
