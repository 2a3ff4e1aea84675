// The manual command line: Enter sends "SITE " and the typed text and keeps it in the
// history; choosing a history entry sends it again.
#include "app/MainForm.h"
#include "commands/NotConnectedGuard.h"
#include "platform/dialogs/Application.h"
#include "platform/ftp/NMFTP.h"
#include "platform/widgets/Win1252.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace {

const char* const kSitePrefix = "SITE ";

// Hands the combo box's typed characters to the key-press handler before the combo
// box sees them, and keeps the wheel from choosing (and so sending) an entry.
class CommandLineEvents : public QObject {
public:
    CommandLineEvents(QComboBox* combo, std::function<void(char&)> keyPress)
        : QObject(combo), combo_(combo), keyPress_(std::move(keyPress)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Wheel) return !combo_->view()->isVisible();
        if (event->type() != QEvent::KeyPress) return false;
        const std::string typed = toBytes(static_cast<QKeyEvent*>(event)->text());
        if (typed.empty()) return false;
        char key = typed[0];
        RunGuarded([&] { keyPress_(key); });
        return key == 0; // a handler that clears the key swallows it
    }

private:
    QComboBox* combo_;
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
    CommandText->installEventFilter(
        new CommandLineEvents(CommandText, [this](char& key) { CommandTextKeyPress(CommandText, key); }));
    connect(CommandText, &QComboBox::activated, this,
            [this] { RunGuarded([this] { CommandTextClick(CommandText); }); });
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
