// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/TApplication.h"

#include "platform/dialogs/Application.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    UseErrorBox();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        // Stopped here, since Qt does not support exceptions thrown through its event loop.
        HandleException(error);
        // The failed event counts as handled.
        return true;
    }
}
