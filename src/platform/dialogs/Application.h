// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object's parts the program relies on: its title, its default error
// box, and a guard that runs an event handler under that error box.
#include <QString>

#include <exception>
#include <functional>

class QWidget;

// The application title; shown on the error box and as the main window's icon text.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// The window whose icon text follows the title.
void SetApplicationMainWindow(QWidget* window);

// The default error box: the error's text, a full stop appended when its last character
// sorts after ".", titled with the application title, error icon. EAbort shows nothing.
void ShowException(const std::exception& error);
// The text the error box shows for a message.
QString ErrorBoxText(const QString& message);

// Runs one event handler; an error escaping it goes to the error box and the program
// keeps running. Every handler the platform calls is wrapped in this.
void RunGuarded(const std::function<void()>& handler);
