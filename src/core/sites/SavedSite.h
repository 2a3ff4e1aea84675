// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include "platform/system/SecretBytes.h"

// One saved site as the window loads it and the tools read it: the one reader of a
// site's "HostName", "Port", "LogIn" and "PassWord" (its "Security" is SiteSecurity.h's).
#include <optional>
#include <string>

class SiteValues;
class TDiamond;

// The port of a site saved without one.
inline constexpr int kDefaultSitePort = 21;

// Windows-1252 bytes as stored. Each part is set once it has been read, so after a value
// that could not be read the parts after it stay empty.
struct SavedSite {
    std::optional<std::string> host;
    // "Port" as the connection takes it: the stored text as an integer, 21 when it is
    // missing or no integer.
    std::optional<int> port;
    // "Port" as the page's field shows it: the text as stored, "21" when it is missing.
    std::optional<std::string> portText;
    std::optional<std::string> login;
    // Deciphered.
    std::optional<SecretBytes> password;
    // False when the stored password is not a text enciphered under the cipher's key; the
    // password is then whatever DecipherString made of it, as the window always had.
    bool passwordDeciphers = true;
};

// What a reader wants of a site.
struct SiteReading {
    enum Port { PortNumber, PortText } port;
    // The key the password is deciphered under; without one "PassWord" is not read.
    const TDiamond* cipher;
};

// Reads the site's values in the order the window loads them, "HostName", "Port",
// "LogIn", "PassWord", each from values at its turn (a SiteKey reads the store at every
// value; nothing is cached), into site. A missing value reads as its default; a value
// that cannot be read raises the store's error there, site holding what came before it.
void ReadSavedSite(const SiteValues& values, const SiteReading& reading, SavedSite& site);
