// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A desktop notification through the freedesktop Notifications service on the session
// bus, and the window's urgency hint: a word to the user about something that happened
// while another window was in front.
#include <QString>

class QWidget;

// Hands the notification to the service and returns at once, without waiting for an
// answer: without a session bus or a service nothing is shown and nothing fails.
// summary and body are shown as plain text.
void ShowDesktopNotification(const QString& summary, const QString& body);
// Marks window as wanting attention (the task bar's urgency hint) until it is activated.
void RequestAttention(QWidget* window);
