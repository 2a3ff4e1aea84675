// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A login to a saved site, the one way the window and the tools set it up: the site's
// values read from the store, the password deciphered under the profile cipher key, and
// the FTP client given them, with the site's pin answering its certificate question.
#include "core/sites/CertificatePin.h"
#include "core/sites/SavedSite.h"

#include <functional>
#include <string>

class TDiamond;
class TNMFTP;
class TRegIniFile;

// The sites key; reached again when the client asks about a certificate.
using SitesAccess = std::function<TRegIniFile&()>;

// The site of that name below the sites key into the client's connection settings: its
// Security first, then host, port, login name and password as ReadSavedSite reads them,
// each set once it is read, so a value that cannot be read (the store's error; Exception
// for a Security value other than the three names) stops the load there. A name with no
// site stored loads the empty profile. A certificate the system does not vouch for is
// compared with the site's pin; ask decides about one that is not pinned. Returns false
// when a stored password is not a text enciphered under the cipher's key (the client then
// has whatever DecipherString made of it, as the window always had). notice hears of a
// pinned certificate accepted out of its dates.
bool LoadSiteIntoClient(TNMFTP& ftp, const TDiamond& cipher, const std::string& siteName, SitesAccess sites,
                        PinQuestion ask, PinNotice notice = {});
