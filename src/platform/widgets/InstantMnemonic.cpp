// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/InstantMnemonic.h"

#include <QAbstractButton>
#include <QEvent>
#include <QShortcutEvent>

namespace {

class InstantMnemonic : public QObject {
public:
    explicit InstantMnemonic(QAbstractButton* button) : QObject(button) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Shortcut) return false;
        // A mnemonic that several buttons share only moves the focus among them, as in Qt.
        if (static_cast<QShortcutEvent*>(event)->isAmbiguous()) return false;
        auto* button = static_cast<QAbstractButton*>(watched);
        if (button->isEnabled()) button->click();
        return true;
    }
};

} // namespace

void ClickAtOnceOnMnemonic(QAbstractButton* button) {
    button->installEventFilter(new InstantMnemonic(button));
}
