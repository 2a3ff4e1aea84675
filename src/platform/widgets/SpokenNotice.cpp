// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/SpokenNotice.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* noticeFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("TSpokenNotice")) return nullptr;
    auto* notice = qobject_cast<TSpokenNotice*>(object);
    return notice ? new QAccessibleWidget(notice, QAccessible::Notification) : nullptr;
}

} // namespace

TSpokenNotice::TSpokenNotice(QWidget* parent) : QWidget(parent) {
    static const bool installed = (QAccessible::installFactory(noticeFactory), true);
    (void)installed;
    setFocusPolicy(Qt::NoFocus);
    setGeometry(0, 0, 0, 0);
    hide();
}

// A reader speaks a notification as it shows: shown anew for each text.
void TSpokenNotice::tell(const QString& text) {
    hide();
    setAccessibleName(text);
    show();
}
