// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved sites as the window keeps them, read from the same store file while a window
// may be running. Reading creates nothing: no store file, no key.
#include "CliOptions.h"
#include "cipher/Diamond.h"
#include "core/key/KeyInForce.h"

#include <QJsonObject>
#include <memory>
#include <optional>
#include <string>

class SiteValues;
class TRegIniFile;

// What list and site show tell of a saved site: Windows-1252 bytes as stored; the
// pinned certificate's fingerprint as the window shows it, or empty.
struct SiteSummary {
    std::string name, host;
    int port;
    std::string login, security, certificate;
};

// The accessor on the sites key; nothing when no site was ever saved. Raises CliError
// (usage) for a store that cannot be read.
std::unique_ptr<TRegIniFile> OpenSites();
// Raises CliError (usage) with the store's own error, for the one line a failure prints.
[[noreturn]] void StoreUnreadable(const std::string& message);
// The site's name as stored, when a site of that name (letter case ignored) is saved.
std::optional<std::string> StoredSiteName(TRegIniFile& sites, const std::string& name);
// The profile cipher key in force, under which the saved passwords are enciphered, and
// the cipher keyed with it, as the window keys its own.
struct ProfileCipherInForce {
    KeyInForce key; // checked again (RequireProfileKey) in each transaction that uses it
    TDiamond cipher;
};
// ProfileKeyInForce, with the master password of a protected store from
// --master-password-file or the terminal. Raises CliError (usage) with one line that
// says why the key cannot be had, the way out, and what was therefore not done.
ProfileCipherInForce ProfileCipher(const CliOptions& options,
                                   const std::string& nothingDone = "nothing was sent");
// RequireKeyInForce inside the caller's transaction: raises CliError (usage), the line of
// site, naming what another program changed since the key was read and what was
// therefore not done.
void RequireProfileKey(const ProfileCipherInForce& profile, const std::string& site,
                       const std::string& nothingDone);
// Read as the window reads a site it loads, the port the connection would use: "HostName",
// "Port", "LogIn", then "Security", and the pin. A value that cannot be read raises the
// store's error.
SiteSummary ReadSiteSummary(std::string name, const SiteValues& values);
// Its parts under their names, the port a number and the texts converted from Windows-1252.
QJsonObject SummaryJson(const SiteSummary& site);
