// SPDX-License-Identifier: GPL-3.0-or-later
#include "SiteStore.h"

#include "CliError.h"
#include "CliText.h"
#include "cipher/Diamond.h"
#include "core/ConsoleMasterPassword.h"
#include "core/SitesAccessor.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"

#include <QFileInfo>
#include <vector>

void StoreUnreadable(const std::string& message) {
    throw CliError(kExitUsage, "cannot read the store: " + message);
}

std::unique_ptr<TRegIniFile> OpenSites() {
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
    for (const auto& stored : names)
        if (SameName(stored, name)) return stored;
    return std::nullopt;
}

TDiamond ProfileCipher(const CliOptions& options, const std::string& nothingDone) {
    try {
        return TDiamond(ProfileKeyInForce(ConsoleMasterPassword(options.masterPasswordFile)).key);
    } catch (const EKeyUnavailable& failure) {
        throw CliError(kExitUsage, ConsoleKeyFailure(failure) + "; " + nothingDone);
    } catch (const Exception& error) {
        throw CliError(kExitUsage, ShownText(error.Message()) + "; " + nothingDone);
    }
}
