// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/HiddenEchoAccessibility.h"

#include <QAccessible>
#include <QLineEdit>
#include <QStyle>

namespace {

// Receives Qt's accessibility updates in filterUpdate, which passes most on as they are but
// replaces the text events of a field with hidden echo by masked copies. Both ways end in forward,
// which takes the filter out while it sends one event. passOn is the shared state: it must hold
// the handler found at installation before any event is filtered.
QAccessible::UpdateHandler passOn = nullptr; // the handler before ours; none: Qt's platform bridge

void filterUpdate(QAccessibleEvent* event);

// Hands the event on as if no filter were there.
void forward(QAccessibleEvent* event) {
    // With the filter still installed, the call below would come straight back to filterUpdate and
    // never end.
    QAccessible::installUpdateHandler(passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(filterUpdate);
}

// Null for a null object, for anything but a line edit, and for one that shows its text.
const QLineEdit* hidingEcho(QObject* object) {
    const auto* edit = qobject_cast<const QLineEdit*>(object);
    return edit && edit->echoMode() != QLineEdit::Normal ? edit : nullptr;
}

// What the field shows for text: its echo characters, or nothing where it echoes nothing.
QString echoOf(const QLineEdit* edit, const QString& text) {
    if (edit->echoMode() == QLineEdit::NoEcho) return {};
    // One mask character per UTF-16 unit, so "abc" becomes three and the event's positions still
    // fit.
    return QString(text.size(),
                   QChar(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit)));
}

void filterUpdate(QAccessibleEvent* event) {
    const QLineEdit* edit = hidingEcho(event->object());
    if (!edit) return forward(event);
    QObject* field = event->object();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        QAccessibleTextInsertEvent masked(field, e->changePosition(), echoOf(edit, e->textInserted()));
        return forward(&masked);
    }
    case QAccessible::TextRemoved: {
        const auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        QAccessibleTextRemoveEvent masked(field, e->changePosition(), echoOf(edit, e->textRemoved()));
        return forward(&masked);
    }
    case QAccessible::TextUpdated: {
        const auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        QAccessibleTextUpdateEvent masked(field, e->changePosition(), echoOf(edit, e->textRemoved()),
                                          echoOf(edit, e->textInserted()));
        return forward(&masked);
    }
    case QAccessible::ValueChanged:
        return; // its value would be the text
    default:
        return forward(event);
    }
}

} // namespace

void KeepHiddenEchoesOffAccessibility() {
    // The static runs this once: a second installation would return filterUpdate itself as passOn,
    // and forward would then loop.
    static const bool installed = (passOn = QAccessible::installUpdateHandler(filterUpdate), true);
    (void)installed;
}
