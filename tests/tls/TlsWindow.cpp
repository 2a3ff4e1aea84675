// SPDX-License-Identifier: GPL-3.0-or-later
#include "TlsWindow.h"

#include "WaitUntil.h"
#include "platform/registry/RegIniFile.h"
#include "platform/widgets/Memo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Prepares saved sites for the scripted server and operates the window with real key and mouse
// events. Sites are written to the store first and the window's list is refreshed afterwards, so
// they can then be picked. The server and the identity member are changed together, which lets
// tests take expected fingerprints from the identity.
const char* const kSitesPath = "Kolvenbra\\SiTES";
} // namespace

TlsWindow::TlsWindow() {
    server.setTls(identity.certificate, identity.key);
}

void TlsWindow::storeSite(const std::string& name, std::optional<std::string> security,
                          std::optional<std::string> pin) {
    {
        // The inner block ends this object's life before the list is refreshed.
        TRegIniFile sites(kSitesPath);
        sites.WriteString(name, "HostName", ScriptedFtpServer::host());
        sites.WriteString(name, "Port", std::to_string(server.port()));
        sites.WriteString(name, "LogIn", "bob");
        sites.WriteString(name, "PassWord", h->SAP.EncipherString("secret"));
        if (security) sites.WriteString(name, "Security", *security);
        if (pin) sites.WriteString(name, "CertSHA256", *pin);
    }
    h->RefreshSiteList();
}

std::string TlsWindow::stored(const std::string& site, const std::string& ident) {
    return TRegIniFile(kSitesPath).ReadString(site, ident, "<missing>");
}

void TlsWindow::showIdentity(const TestIdentity& shown) {
    identity = shown;
    server.setTls(identity.certificate, identity.key);
}

void TlsWindow::choose(QComboBox* combo, const QString& text) {
    // Case counts here, so an item that differs just in its letters is not taken by mistake.
    const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A failed ASSERT leaves this function but not the calling test, which carries on with the old
    // choice.
    ASSERT_GE(index, 0) << text.toStdString();
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup has to be visible before it gets the key press, and gone again before the caller
    // looks at the result.
    ASSERT_TRUE(waitUntil([&] { return view->isVisible(); }));
    view->setCurrentIndex(combo->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !view->isVisible(); }));
}

void TlsWindow::click(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList TlsWindow::memo() {
    return h->Memo->Lines();
}

QString TlsWindow::state() {
    return h->StatePanel()->text();
}
