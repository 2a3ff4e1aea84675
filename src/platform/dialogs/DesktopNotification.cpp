// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/DesktopNotification.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>

namespace {

const char* const kService = "org.freedesktop.Notifications";
const char* const kPath = "/org/freedesktop/Notifications";
const int kServerDefaultTimeout = -1;

// Servers that take markup would read "<" and "&" as its start.
QString plain(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

void ShowDesktopNotification(const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, "Notify");
    QVariantMap hints;
    if (!QGuiApplication::desktopFileName().isEmpty())
        hints["desktop-entry"] = QGuiApplication::desktopFileName();
    call << QGuiApplication::applicationDisplayName() << uint(0) << QString() << summary << plain(body)
         << QStringList() << hints << kServerDefaultTimeout;
    // Not started on demand: a desktop without a service stays without one.
    call.setAutoStartService(false);
    bus.send(call);
}

void RequestAttention(QWidget* window) {
    QApplication::alert(window);
}
