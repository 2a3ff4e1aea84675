// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/SiteLogin.h"

#include "core/sites/SiteKey.h"
#include "core/sites/SiteSecurity.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QScopeGuard>

bool LoadSiteIntoClient(TNMFTP& ftp, const TDiamond& cipher, const std::string& siteName, SitesAccess sites,
                        PinQuestion ask, PinNotice notice) {
    // First, so a value the program cannot use changes nothing.
    ftp.Security = ReadSecurity(sites(), siteName);
    ftp.OnVerifyCertificate = [sites, ask = std::move(ask), notice = std::move(notice),
                               siteName](const QSslCertificate& certificate, const QList<QSslError>& errors) {
        return TrustWithPin(sites(), siteName, certificate, errors, ask, notice);
    };
    SavedSite site;
    // Also when a read fails: what was read before it reaches the client.
    const auto give = qScopeGuard([&] {
        if (site.host) ftp.Host = *site.host;
        if (site.port) ftp.Port = *site.port;
        if (site.login) ftp.UserID = *site.login;
        // The client's copy is the one the login sends.
        if (site.password) ftp.Password = std::move(*site.password);
    });
    ReadSavedSite(SiteKey(sites(), siteName), {SiteReading::PortNumber, &cipher}, site);
    return site.passwordDeciphers;
}
