// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A site's "Security" value, how its control connection is protected: one of the names
// "None", "Explicit" and "Implicit". A stored site without the value logs in plain, as
// every site saved before the value existed did; a name with no site stored is a new
// site, which is offered TLS ("Explicit").
#include "platform/ftp/FtpSecurity.h"

#include <QStringList>
#include <string>

class QComboBox;
class SiteKey;
class TRegIniFile;
class TfrmMain;

// The names as the Security drop-down lists them.
QStringList SecurityNames();
// The value of the site of that name below the sites key; a name other than the three
// (letter case ignored) raises Exception.
TFtpSecurity ReadSecurity(TRegIniFile& sites, const std::string& siteName);
void WriteSecurity(const SiteKey& site, TFtpSecurity security);
// The drop-down's choice, and showing one.
TFtpSecurity SecurityShown(const QComboBox* field);
void ShowSecurity(QComboBox* field, TFtpSecurity security);
// The site's security into the FTP client's settings, with the site's certificate pin
// answering the client's certificate question.
void LoadSecurityIntoClient(TfrmMain& form, const std::string& siteName);
