// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For tests of Qt's own dialogs: acting on a modal dialog while the code under test
// waits in its exec().
#include "WaitUntil.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// Runs a dialog; once it is open and active, as the keys a user types find it, hands it
// to act, which must end it.
inline void whileOpen(const std::function<void()>& run, const std::function<void(QWidget*)>& act) {
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(waitUntil([] { return QApplication::activeModalWidget() != nullptr; }));
        QWidget* box = QApplication::activeModalWidget();
        ASSERT_TRUE(waitUntil([box] { return QApplication::activeWindow() == box; }));
        act(box);
    });
    run();
}

inline QPushButton* buttonOf(QWidget* box, const QString& caption) {
    for (auto* button : box->findChildren<QPushButton*>())
        if (button->text() == caption) return button;
    return nullptr;
}

// A key that did not end the dialog leaves it open; ends it without an answer, as no key
// or close may, so the run returns. True when it had ended by itself.
inline bool endIfStillOpen(QWidget* box) {
    if (waitUntil([box] { return !box->isVisible(); }, 500)) return true;
    if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->done(-1);
    return false;
}
