// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window with saved sites that point at the scripted server with TLS, driven
// as a user drives it.
#include "ScriptedFtpServer.h"
#include "TestCertificates.h"
#include "form/FormHarness.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <string>

class QComboBox;

class TlsWindow {
public:
    TlsWindow();

    FormHarness h;
    TestIdentity identity = selfSignedIdentity("zefrun-site");
    ScriptedFtpServer server;

    // Saves a site at the server; security and pin unset leave those values out.
    void storeSite(const std::string& name, std::optional<std::string> security,
                   std::optional<std::string> pin = std::nullopt);
    // The site's value as stored ("<missing>" when there is none).
    static std::string stored(const std::string& site, const std::string& ident);
    void showIdentity(const TestIdentity& shown);

    // Picks the item of that text from the drop-down with the keyboard, as a user does.
    static void choose(QComboBox* combo, const QString& text);
    void pick(const QString& name) { choose(h->SiteName, name); }
    void click(QWidget* button);
    QStringList memo();
    QString state();
};
