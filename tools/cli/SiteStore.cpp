// SPDX-License-Identifier: GPL-3.0-or-later
#include "SiteStore.h"

#include "CliError.h"
#include "CliText.h"
#include "cipher/Diamond.h"
#include "core/StoreLayout.h"
#include "core/key/ConsoleMasterPassword.h"
#include "core/key/ConsoleOldKeyPages.h"
#include "core/sites/CertificatePin.h"
#include "core/sites/SavedSite.h"
#include "core/sites/SiteSecurity.h"
#include "core/sites/SiteValues.h"
#include "core/sites/SitesAccessor.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/system/Win1252.h"

#include <QFileInfo>
#include <vector>

// Opens the store of saved sites, finds and summarises a site in it, and keys the cipher for its
// passwords. A failure to open the store or to get the key leaves here as a CliError with the
// usage exit code. Callers open first, turn the typed name into the stored one, then read or write
// under that.
void StoreUnreadable(const std::string& message) {
    throw CliError(kExitUsage, "cannot read the store: " + message);
}

std::unique_ptr<TRegIniFile> OpenSites() {
    // A missing file is no error: null lets the caller answer that no such site is saved.
    if (!QFileInfo::exists(QString::fromLocal8Bit(RegistryFilePath()))) return nullptr;
    try {
        return OpenSitesAccessor(false);
    } catch (const ERegistryException& error) {
        StoreUnreadable(error.Message());
    }
}

std::optional<std::string> StoredSiteName(TRegIniFile& sites, const std::string& name) {
    std::vector<std::string> names;
    sites.ReadSections(names);
    // With "Backup" stored, "backup" gives "Backup", so callers address the existing key by its
    // own spelling.
    for (const auto& stored : names)
        if (SameName(stored, name)) return stored;
    return std::nullopt;
}

SiteSummary ReadSiteSummary(std::string name, const SiteValues& values) {
    SavedSite site;
    ReadSavedSite(values, {SiteReading::PortNumber, nullptr}, site);
    const std::string pin = values.ReadText(StoreLayout::kCertSHA256, "");
    return {std::move(name),
            *site.host,
            *site.port,
            *site.login,
            SecurityName(ReadSecurity(values)),
            pin.empty() ? std::string() : ShownFingerprint(TypedFingerprint(pin)).toStdString()};
}

QJsonObject SummaryJson(const SiteSummary& site) {
    return {{"name", fromBytes(site.name)},
            {"host", fromBytes(site.host)},
            {"port", site.port},
            {"login", fromBytes(site.login)},
            {"security", fromBytes(site.security)},
            {"certificate", fromBytes(site.certificate)}};
}

namespace {

std::optional<std::string> masterPasswordCommand(const CliOptions& options) {
    if (options.masterPasswordCommand || options.masterPasswordFile) return options.masterPasswordCommand;
    const QByteArray command = qgetenv("ZEFRUN_MASTER_PASSWORD_COMMAND");
    if (command.isEmpty()) return std::nullopt;
    return command.toStdString();
}

} // namespace

ProfileCipherInForce ProfileCipher(const CliOptions& options, const std::string& nothingDone) {
    try {
        KeyInForce key = ProfileKeyInForce(
            ConsoleMasterPassword(options.masterPasswordFile, masterPasswordCommand(options)));
        WipeOldKeyPagesWaiting(key.oldPagesLeft, "zefrun-cli");
        TDiamond cipher(key.key.view());
        return {std::move(key), std::move(cipher)};
    } catch (const EKeyUnavailable& failure) {
        throw CliError(kExitUsage, ConsoleKeyFailure(failure) + "; " + nothingDone);
    } catch (const Exception& error) {
        throw CliError(kExitUsage, ShownText(error.Message()) + "; " + nothingDone);
    }
}

void RequireProfileKey(const ProfileCipherInForce& profile, const std::string& site,
                       const std::string& nothingDone) {
    try {
        RequireKeyInForce(profile.key);
    } catch (const EKeyChanged& changed) {
        throw CliError(kExitUsage, site + ": " + ShownText(changed.Message()) + "; " + nothingDone);
    }
}
