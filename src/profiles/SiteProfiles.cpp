// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's site profile handlers: the saved sites below the sites key, loaded into the
// "SiTE Info" fields and into the FTP client's connection settings.
#include "app/MainForm.h"
#include "persistence/StoreLayout.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/Win1252.h"
#include "profiles/CertificateTrust.h"
#include "profiles/SecurityField.h"
#include "profiles/SiteKey.h"
#include "profiles/SiteLogin.h"
#include "profiles/SiteSecurity.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace StoreLayout;

std::string textOf(const QLineEdit* field) {
    return toBytes(field->text());
}

// The program's own change of the site name: no item selected, no handler run.
void setSiteNameText(QComboBox* siteName, const QString& text) {
    siteName->setCurrentIndex(-1);
    siteName->setEditText(text);
}

// The four fields from the stored values, each read afresh.
void fillSiteFields(TfrmMain& form, const SiteKey& site) {
    form.Hostname->setText(fromBytes(site.ReadText(kHostName, "")));
    form.Port->setText(fromBytes(site.ReadText(kPort, std::to_string(kDefaultSitePort))));
    form.LoginName->setText(fromBytes(site.ReadText(kLogIn, "")));
    form.Password->setText(fromBytes(form.SAP.DecipherString(site.ReadText(kPassWord, ""))));
}

} // namespace

void TfrmMain::WireProfiles() {
    // A typed name loads the site of that name; completing it would load another one.
    SiteName->setCompleter(nullptr);
    // Qt's combo picks the matching item itself when the edit loses focus or Return is
    // pressed; only a pick from the list or by the arrow keys is a pick here.
    disconnect(SiteName->lineEdit(), &QLineEdit::editingFinished, SiteName, nullptr);
    connect(SiteName, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            SiteName->setEditText(SiteName->itemText(index));
            SiteNameClick(SiteName);
            SiteNameChange(SiteName);
        });
    });
    // textEdited comes from the user's edits only, never from the program's setText.
    connect(SiteName->lineEdit(), &QLineEdit::textEdited, this,
            [this] { RunGuarded([this] { SiteNameChange(SiteName); }); });
    const struct {
        QPushButton* button;
        void (TfrmMain::*handler)(QObject*);
    } buttons[] = {{bbNew, &TfrmMain::bbNewClick},
                   {bbSave, &TfrmMain::bbSaveClick},
                   {bbDelete, &TfrmMain::bbDeleteClick}};
    for (const auto& b : buttons)
        WireHandler(b.button, &QPushButton::clicked, b.handler);
}

void TfrmMain::SiteNameClick(QObject*) {
    fillSiteFields(*this, SiteKey(Sites(), toBytes(SiteName->currentText())));
    ShowSecurity(Security, ReadSecurity(Sites(), toBytes(SiteName->currentText())));
    Hostname->setFocus();
}

void TfrmMain::SiteNameChange(QObject*) {
    const SiteKey site(Sites(), toBytes(SiteName->currentText()));
    LoadSiteIntoClient(
        *FTP, SAP, toBytes(SiteName->currentText()), [this]() -> TRegIniFile& { return Sites(); },
        AskToTrustCertificate);
    fillSiteFields(*this, site);
    ShowSecurity(Security, ReadSecurity(Sites(), toBytes(SiteName->currentText())));
    bbLogin->setEnabled(true);
}

void TfrmMain::bbNewClick(QObject*) {
    setSiteNameText(SiteName, QString());
    Port->clear();
    LoginName->clear();
    Password->clear();
    ShowSecurity(Security, TFtpSecurity::Explicit);
    SiteName->setFocus();
}

void TfrmMain::bbSaveClick(QObject*) {
    const std::string name = toBytes(SiteName->currentText());
    const struct {
        bool refused;
        const char* message;
    } checks[] = {
        {name.empty(), "Duh! Enter a SiteName first..."},
        {SiteKey::HasSeparator(name), "Duh! A SiteName cannot contain a backslash..."},
        {Hostname->text().isEmpty(), "Duh! Enter a HostName or IP Address first..."},
        {LoginName->text().isEmpty(), "Duh! Enter a Login Name first..."},
        {Port->text().isEmpty(), "Duh! Enter the Port first..."},
        {Password->text().isEmpty(), "Duh! Enter the password first..."},
        // Stored, such a character would come back as another one: a password would
        // silently stop being the one typed.
        {!isWin1252(SiteName->currentText()), "Duh! The SiteName holds a character that cannot be saved..."},
        {!isWin1252(Hostname->text()), "Duh! The HostName holds a character that cannot be saved..."},
        {!isWin1252(LoginName->text()), "Duh! The Login Name holds a character that cannot be saved..."},
        {!isWin1252(Password->text()), "Duh! The password holds a character that cannot be saved..."},
    };
    for (const auto& check : checks) {
        if (check.refused) {
            dialogs().ShowMessage(check.message);
            return;
        }
    }
    const SiteKey site(Sites(), name);
    site.WriteText(kHostName, textOf(Hostname));
    site.WriteText(kPort, textOf(Port));
    site.WriteText(kLogIn, textOf(LoginName));
    site.WriteText(kPassWord, SAP.EncipherString(textOf(Password)));
    WriteSecurity(site, SecurityShown(Security));
    RefreshSiteList();
    SiteName->setFocus();
}

void TfrmMain::bbDeleteClick(QObject*) {
    SiteKey(Sites(), toBytes(SiteName->currentText())).Erase();
    setSiteNameText(SiteName, QString());
    Port->clear();
    LoginName->clear();
    Password->clear();
    SiteName->setFocus();
    RefreshSiteList();
}

void TfrmMain::RefreshSiteList() {
    std::vector<std::string> names;
    Sites().ReadSections(names);
    const QString text = SiteName->currentText();
    SiteName->clear();
    for (const auto& name : names)
        SiteName->addItem(fromBytes(name));
    setSiteNameText(SiteName, text);
}
