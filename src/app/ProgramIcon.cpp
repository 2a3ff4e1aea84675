// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramIcon.h"

#include "core/Version.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

// Registers the built-in resources before the lookup, so the fallback picture can be found.
static void loadIconResources() {
    Q_INIT_RESOURCE(Zefrun);
}

QIcon ProgramIcon() {
    loadIconResources();
    return QIcon::fromTheme(kApplicationId, QIcon(":/icons/zefrun.svg"));
}

TDeferredProgramIcon::TDeferredProgramIcon() {
    qApp->installEventFilter(this);
}

void TDeferredProgramIcon::set() {
    if (set_) return;
    set_ = true;
    qApp->removeEventFilter(this);
    QApplication::setWindowIcon(ProgramIcon());
}

void TDeferredProgramIcon::setAfterFirstPaint(const QWidget& window, int boundMs) {
    painting_ = window.windowHandle();
    if (!painting_ || painting_->isExposed()) return set();
    QTimer::singleShot(boundMs, this, &TDeferredProgramIcon::set);
}

bool TDeferredProgramIcon::eventFilter(QObject* watched, QEvent* event) {
    // The window paints while it handles its expose; the icon comes after, from the loop.
    if (event->type() == QEvent::Expose && watched == painting_ && painting_->isExposed())
        QTimer::singleShot(0, this, &TDeferredProgramIcon::set);
    // A window's show event comes after its native window is made and before it is mapped.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow() &&
        std::find(allowed_.begin(), allowed_.end(), watched) == allowed_.end())
        set();
    return false;
}
