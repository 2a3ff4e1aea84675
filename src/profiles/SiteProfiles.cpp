// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's site profile handlers: the saved sites below the sites key, loaded into the
// "SiTE Info" fields and into the FTP client's connection settings.
#include "app/MainForm.h"
#include "core/StoreLayout.h"
#include "core/sites/SavedSite.h"
#include "core/sites/SiteKey.h"
#include "core/sites/SiteLogin.h"
#include "core/sites/SiteSave.h"
#include "core/sites/SiteSecurity.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/RunGuarded.h"
#include "platform/system/Win1252.h"
#include "platform/widgets/Memo.h"
#include "profiles/CertificateTrust.h"
#include "profiles/SecurityField.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

using namespace StoreLayout;

// The program's own change of the site name: no item selected, no handler run.
void setSiteNameText(QComboBox* siteName, const QString& text) {
    siteName->setCurrentIndex(-1);
    siteName->setEditText(text);
}

// The four fields from the stored values, each read afresh and each filled once it is
// read, also when a later one cannot be read.
void fillSiteFields(TfrmMain& form, const SiteKey& key) {
    SavedSite site;
    const auto fill = qScopeGuard([&] {
        const struct {
            const std::optional<std::string>& value;
            QLineEdit* field;
        } fields[] = {{site.host, form.Hostname}, {site.portText, form.Port}, {site.login, form.LoginName}};
        for (const auto& f : fields)
            if (f.value) f.field->setText(fromBytes(*f.value));
        if (site.password) form.Password->setText(fromBytes(site.password->view()));
    });
    // Locked, every password reads as empty, as one that does not decipher does.
    ReadSavedSite(key, {SiteReading::PortText, form.PasswordsLocked() ? nullptr : &form.SAP}, site);
    if (form.PasswordsLocked()) site.password = SecretBytes();
}

// read with the saved passwords' key checked first (the new one read where another
// program changed it) and the site's values read at the moment of the check, so no
// password is deciphered under a key that has gone meanwhile.
template <typename Read> void underKeyInForce(TfrmMain& form, Read read) {
    const bool wasLocked = form.PasswordsLocked();
    // Locked just now, by a change another program made: said in a box, as at start.
    if (!form.SavedKeyInForce() && !wasLocked)
        dialogs().ShowMessage(form.LockedNotice("", "Sites load without their passwords."));
    TRegIniFile::Transaction reading(form.Sites(), TRegIniFile::Transaction::Read);
    if (!form.PasswordsLocked()) RequireKeyInForce(form.SavedKey);
    read();
    reading.Commit();
}

// The site written under the key in force, checked in the save's own transaction. A value
// the store cannot take stops the save there and the values before it stay, as SAVE has
// always left them.
void saveUnderKeyInForce(TfrmMain& form, const SiteEntry& entry) {
    TRegIniFile::Transaction saving(form.Sites());
    RequireKeyInForce(form.SavedKey);
    try {
        SaveSite(form.Sites(), form.SAP, entry);
    } catch (...) {
        try {
            saving.Commit();
        } catch (const Exception&) {
            // The store ended the transaction itself (a full disk): the save's own error tells.
        }
        throw;
    }
    saving.Commit();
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
    underKeyInForce(*this, [this] {
        fillSiteFields(*this, SiteKey(Sites(), toBytes(SiteName->currentText())));
        ShowSecurity(Security, ReadSecurity(Sites(), toBytes(SiteName->currentText())));
    });
    Hostname->setFocus();
}

void TfrmMain::SiteNameChange(QObject*) {
    underKeyInForce(*this, [this] {
        const SiteKey site(Sites(), toBytes(SiteName->currentText()));
        LoadSiteIntoClient(
            *FTP, SAP, toBytes(SiteName->currentText()), [this]() -> TRegIniFile& { return Sites(); },
            AskToTrustCertificate, [this](const std::string& text) { Memo->appendBytes("Note: " + text); });
        if (PasswordsLocked()) FTP->Password.clear();
        fillSiteFields(*this, site);
        ShowSecurity(Security, ReadSecurity(Sites(), toBytes(SiteName->currentText())));
    });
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
    const SiteEntry entry{SiteName->currentText(), Hostname->text(), Port->text(),
                          LoginName->text(),       Password->text(), SecurityShown(Security)};
    if (const auto refusal = SaveRefusal(entry)) {
        dialogs().ShowMessage(*refusal);
        return;
    }
    // No key to encipher it under: saved now, the password could never be read back.
    if (!SavedKeyInForce()) {
        dialogs().ShowMessage(LockedNotice("Duh! ", "Nothing was saved."));
        return;
    }
    try {
        saveUnderKeyInForce(*this, entry);
    } catch (const EKeyChanged& changed) {
        QString why = QString::fromStdString(changed.Message());
        why[0] = why[0].toUpper();
        dialogs().ShowMessage("Duh! " + why + "; nothing was saved...");
        return;
    }
    RefreshSiteList();
    SiteName->setFocus();
}

void TfrmMain::bbDeleteClick(QObject*) {
    DeleteSite(Sites(), toBytes(SiteName->currentText()));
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
