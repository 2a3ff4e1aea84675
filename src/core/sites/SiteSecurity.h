// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A site's "Security" value, how its control connection is protected: one of the names
// "None", "Explicit" and "Implicit". A stored site without the value logs in plain, as
// every site saved before the value existed did; a name with no site stored is a new
// site, which is offered TLS ("Explicit").
#include "platform/ftp/FtpSecurity.h"

#include <QStringList>
#include <optional>
#include <string>
#include <string_view>

class SiteKey;
class SiteValues;
class TRegIniFile;

// The names in the order the Security drop-down lists them.
QStringList SecurityNames();
const char* SecurityName(TFtpSecurity security);
// The security of a name (letter case ignored), or nothing for a name other than the three.
std::optional<TFtpSecurity> SecurityNamed(std::string_view name);
// The value of the site of that name below the sites key; a name other than the three
// raises Exception.
TFtpSecurity ReadSecurity(TRegIniFile& sites, const std::string& siteName);
TFtpSecurity ReadSecurity(const SiteValues& site);
void WriteSecurity(const SiteKey& site, TFtpSecurity security);
