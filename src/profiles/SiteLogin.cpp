// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/SiteLogin.h"

#include "cipher/Diamond.h"
#include "cipher/PasswordCheck.h"
#include "persistence/StoreLayout.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "profiles/SiteKey.h"
#include "profiles/SiteSecurity.h"

// Fills the FTP client from a stored site and returns false when its stored password fails
// DecipherChecked. By then every setting has been assigned, the password included, so false does
// not mean the client was left alone.
bool LoadSiteIntoClient(TNMFTP& ftp, const TDiamond& cipher, const std::string& siteName, SitesAccess sites,
                        PinQuestion ask) {
    using namespace StoreLayout;
    // First, so a value the program cannot use changes nothing.
    ftp.Security = ReadSecurity(sites(), siteName);
    // The client keeps this handler after the call returns, so it holds its own copies and calls
    // sites() anew for each certificate.
    ftp.OnVerifyCertificate = [sites, ask = std::move(ask), siteName](const QSslCertificate& certificate,
                                                                      const QList<QSslError>& errors) {
        return TrustWithPin(sites(), siteName, certificate, errors, ask);
    };
    const SiteKey site(sites(), siteName);
    // A name without a section yields the defaults, which replace what an earlier site left in the
    // client.
    ftp.Host = site.ReadText(kHostName, "");
    ftp.Port = site.ReadInteger(kPort, kDefaultSitePort);
    ftp.UserID = site.ReadText(kLogIn, "");
    const std::string stored = site.ReadText(kPassWord, "");
    ftp.Password = cipher.DecipherString(stored);
    // No value deciphers to the empty password, as it always has.
    return stored.empty() || DecipherChecked(cipher, stored).has_value();
}
