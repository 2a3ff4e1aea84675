// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Drives the "SiTE Info" page as a user does (real clicks and keys), and reads the store
// the page writes to.
#include "app/MainForm.h"

#include <QString>
#include <cstdint>
#include <map>
#include <string>

class QWidget;

struct SiteFields {
    SiteFields(QString name = {}, QString host = {}, QString login = {}, QString port = {},
               QString password = {})
        : name(name), host(host), login(login), port(port), password(password) {}
    QString name, host, login, port, password;
};

// Picks the item of that text from the SiteName list with the mouse.
void pickSite(TfrmMain& form, const QString& name);
// Types into the widget's focus target, key by key.
void typeInto(QWidget* field, const QString& text);
// Empties the site name (as the program does, running nothing), then types name.
void typeSiteName(TfrmMain& form, const QString& name);
// Types the site name, then sets each field to exactly its part of the site, key by key.
void typeSite(TfrmMain& form, const SiteFields& site);
void click(QWidget* button);
QStringList siteList(const TfrmMain& form);

// A site's value as stored, read back whole.
std::string storedValue(const std::string& site, const std::string& ident);
bool siteStored(const std::string& site);
void storeSite(const std::string& site, const std::string& ident, const std::string& value);
// A value of any registry type, written as an outside editor would.
void storeTyped(const std::string& site, const std::string& ident, uint32_t type, const std::string& data);
uint32_t storedType(const std::string& site, const std::string& ident);
// Every value of the store, "key path\value name" -> type and bytes, for "nothing changed" checks.
std::map<std::string, std::string> storeContents();
