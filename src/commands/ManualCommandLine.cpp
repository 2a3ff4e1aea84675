// SPDX-License-Identifier: GPL-3.0-or-later
// The manual command line: Enter sends "SITE " and the typed text and keeps it in the
// history; choosing a history entry sends it again.
#include "app/MainForm.h"
#include "commands/NotConnectedGuard.h"
#include "platform/ftp/NMFTP.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/Win1252.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

const char* const kSitePrefix = "SITE ";

// Hands the combo box's typed characters to the key-press handler before the combo
// box sees them, and keeps the wheel from choosing (and so sending) an entry. Enter in
// the open list chooses only an entry the operator highlighted; otherwise it closes the
// list and is the line's own Enter, so no entry is sent that was not picked.
class CommandLineEvents : public QObject {
public:
    CommandLineEvents(QComboBox* combo, std::function<void(char&)> keyPress)
        : QObject(combo), combo_(combo), view_(combo->view()), keyPress_(std::move(keyPress)) {
        combo->installEventFilter(this);
        view_->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared with the view kept, never asked of the combo box: events still arrive
        // while it is being destroyed.
        if (watched == view_) return listEvent(event);
        if (event->type() == QEvent::Wheel) return !view_->isVisible();
        if (event->type() != QEvent::KeyPress) return false;
        const std::string typed = toBytes(static_cast<QKeyEvent*>(event)->text());
        if (typed.empty()) return false;
        char key = typed[0];
        RunGuarded([&] { keyPress_(key); });
        return key == 0; // a handler that clears the key swallows it
    }

private:
    // The list takes Enter as early as the shortcut check; both steps are taken here
    // while the list is open and nothing in it is highlighted.
    bool listEvent(QEvent* event) {
        const bool enter = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
                           isEnter(static_cast<QKeyEvent*>(event)->key());
        if (!enter || !view_->isVisible() || highlighted()) return false;
        event->accept();
        if (event->type() == QEvent::ShortcutOverride) return true;
        combo_->hidePopup();
        char key = '\r';
        RunGuarded([&] { keyPress_(key); });
        return true;
    }

    static bool isEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

    // The list opens with its first entry current but not highlighted.
    bool highlighted() const {
        const QModelIndex current = view_->currentIndex();
        return current.isValid() && view_->selectionModel()->isSelected(current);
    }

    QComboBox* combo_;
    QAbstractItemView* view_; // the combo box's list
    std::function<void(char&)> keyPress_;
};

void clearField(QComboBox* combo) {
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

} // namespace

void TfrmMain::WireCommands() {
    // Only what the operator typed is sent: no completion from the history.
    CommandText->setCompleter(nullptr);
    new CommandLineEvents(CommandText, [this](char& key) { CommandTextKeyPress(CommandText, key); });
    WireHandler(CommandText, &QComboBox::activated, &TfrmMain::CommandTextClick);
}

void TfrmMain::CommandTextKeyPress(QObject*, char& Key) {
    if (Key != '\r') return;
    if (!PassesNotConnectedGuard(*FTP)) return;
    FTP->DoCommand(kSitePrefix + toBytes(CommandText->currentText()));
    // Read again: the operator may have edited the line while the reply was awaited.
    CommandText->addItem(CommandText->currentText());
    clearField(CommandText);
}

void TfrmMain::CommandTextClick(QObject*) {
    if (!PassesNotConnectedGuard(*FTP)) return;
    FTP->DoCommand(kSitePrefix + toBytes(CommandText->currentText()));
    clearField(CommandText);
}
