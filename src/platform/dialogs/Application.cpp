// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/Application.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/system/Exception.h"
#include "platform/system/Win1252.h"

#include <QPointer>
#include <QWidget>

namespace {
QString gTitle = QStringLiteral("Zefrun");
// Turns null by itself once the widget is destroyed, so a later title change skips the window.
QPointer<QWidget> gMainWindow;
} // namespace

QString ApplicationTitle() {
    return gTitle;
}

void SetApplicationTitle(const QString& title) {
    gTitle = title;
    if (gMainWindow) gMainWindow->setWindowIconText(title);
}

void SetApplicationMainWindow(QWidget* window) {
    gMainWindow = window;
}

QWidget* ApplicationMainWindow() {
    return gMainWindow;
}

QString ErrorBoxText(const QString& message) {
    // Character codes are compared, so letters, digits and "?" gain a stop while "!" and ")" do
    // not: "Not found" becomes "Not found." and "Retry?" becomes "Retry?.". The empty check must
    // come first, because back() needs a character.
    if (!message.isEmpty() && message.back() > QChar('.')) return message + '.';
    return message;
}

void ShowException(const std::exception& error) {
    const auto* own = dynamic_cast<const Exception*>(&error);
    dialogs().ShowError(ApplicationTitle(), ErrorBoxText(fromBytes(own ? own->Message() : error.what())));
}

void UseErrorBox() {
    SetExceptionHandler(ShowException);
}
