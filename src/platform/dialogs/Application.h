// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object's parts the program relies on: its title and its default
// error box.
#include "platform/system/RunGuarded.h"

#include <QString>

#include <exception>

class QWidget;

// The application title; shown on the error box and as the main window's icon text.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// The window whose icon text follows the title.
void SetApplicationMainWindow(QWidget* window);
QWidget* ApplicationMainWindow();

// The default error box: the error's text, a full stop appended when its last character
// sorts after ".", titled with the application title, error icon.
void ShowException(const std::exception& error);
// The text the error box shows for a message.
QString ErrorBoxText(const QString& message);
// Makes the error box the place where errors escaping guarded handlers go.
void UseErrorBox();
