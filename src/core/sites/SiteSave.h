// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SAVE and DELETE of a saved site, the one writer of a site's values for the window's
// "SiTE Info" page and zefrun-cli's site command: the same checks, in the same order,
// with the same messages, and the same values written in the same order.
#include "platform/ftp/FtpSecurity.h"

#include <QString>
#include <optional>
#include <string>

class TDiamond;
class TRegIniFile;

// The most the window's LOGIN field takes when typed, in characters, and its PORT field,
// in digits; zefrun-cli's --user and --port take the same.
inline constexpr int kLoginFieldLength = 10;
inline constexpr int kPortFieldDigits = 6;

// A site as typed, in the window's fields or on zefrun-cli's command line.
struct SiteEntry {
    QString name;
    QString host;
    QString port;
    QString login;
    // Nothing keeps the stored password as it is (zefrun-cli's "site set" without a new one).
    std::optional<QString> password;
    TFtpSecurity security = TFtpSecurity::Explicit;
};

// The message of the first check the entry fails, or nothing when it may be saved.
std::optional<QString> SaveRefusal(const SiteEntry& entry);
// Writes "HostName", "Port", "LogIn", "PassWord" (enciphered under cipher's key) and
// "Security" into the site's subkey, creating it when missing. A value the store cannot
// take raises its error and the values written before it stay, as the window's SAVE has
// always done; a caller that must be all or nothing (zefrun-cli) holds a transaction
// around it. The entry must have passed SaveRefusal.
void SaveSite(TRegIniFile& sites, const TDiamond& cipher, const SiteEntry& entry);
// Erases the site's subkey with everything below it; a name with no site stored (or one
// that names no subkey) erases nothing.
void DeleteSite(TRegIniFile& sites, const std::string& name);
