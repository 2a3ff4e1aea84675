// SPDX-License-Identifier: GPL-3.0-or-later
// site add|set|remove|show NAME: a saved site edited without the window, through the
// window's own SAVE and DELETE (core/sites/SiteSave.h), so both write the same values.
#include "CliCommands.h"
#include "CliError.h"
#include "CliJson.h"
#include "CliOutput.h"
#include "CliText.h"
#include "PasswordInput.h"
#include "SiteStore.h"
#include "cipher/Diamond.h"
#include "core/StoreLayout.h"
#include "core/sites/CertificatePin.h"
#include "core/sites/SavedSite.h"
#include "core/sites/SiteKey.h"
#include "core/sites/SiteSave.h"
#include "core/sites/SiteSecurity.h"
#include "core/sites/SitesAccessor.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/Win1252.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace StoreLayout;

const char* const kNothingSaved = "nothing was saved";

std::string shownName(const CliOptions& options) {
    return "site '" + localWithControlsShown(options.siteName) + "'";
}

[[noreturn]] void refuse(const QString& message) {
    throw CliError(kExitUsage, message.toLocal8Bit().toStdString());
}

void check(const SiteEntry& entry) {
    if (const auto refusal = SaveRefusal(entry)) refuse(*refusal);
}

// One transaction: all of write or nothing of it; a store error in the store's own words.
template <typename Write> void writing(TRegIniFile& sites, Write write) {
    try {
        TRegIniFile::Transaction transaction(sites);
        write();
        transaction.Commit();
    } catch (const ERegistryException& error) {
        throw CliError(kExitUsage, "cannot write the store: " + ShownText(error.Message()));
    }
}

std::unique_ptr<TRegIniFile> openForWriting() {
    try {
        auto sites = OpenSitesAccessor(true);
        if (sites) return sites;
    } catch (const ERegistryException& error) {
        throw CliError(kExitUsage, "cannot open the store: " + ShownText(error.Message()));
    }
    throw CliError(kExitUsage, "cannot open the store's sites key");
}

[[noreturn]] void noSuchSite(const CliOptions& options) {
    throw CliError(kExitUsage, shownName(options) + ": no such site is saved (zefrun-cli list shows them)");
}

// The stored name of the site the options name; raises when none is saved.
std::string savedName(TRegIniFile& sites, const CliOptions& options) {
    const std::optional<std::string> name = StoredSiteName(sites, toBytes(localText(options.siteName)));
    if (!name) noSuchSite(options);
    return *name;
}

// The fields as saved, each replaced by what the options give.
SiteEntry merged(TRegIniFile& sites, const std::string& name, const CliOptions& options) {
    const SiteKey site(sites, name);
    const auto field = [&](const std::optional<std::string>& given, const char* ident) {
        return given ? localText(*given) : fromBytes(site.ReadText(ident, ""));
    };
    return {fromBytes(name),
            field(options.host, kHostName),
            field(options.port, kPort),
            field(options.login, kLogIn),
            std::nullopt,
            options.security ? *options.security : ReadSecurity(sites, name)};
}

int siteAdd(const CliOptions& options) {
    SiteEntry entry{localText(options.siteName),
                    localText(options.host.value_or("")),
                    localText(options.port.value_or(std::to_string(kDefaultSitePort))),
                    localText(options.login.value_or("")),
                    std::nullopt,
                    options.security.value_or(TFtpSecurity::Explicit)};
    // All but the password first, so nobody types a password for a save that fails anyway.
    check(entry);
    const auto sites = openForWriting();
    if (StoredSiteName(*sites, toBytes(entry.name)))
        throw CliError(kExitUsage, shownName(options) + ": a site of that name is saved already (site set "
                                                        "changes it)");
    // Under the key in force, reached before the password is asked for.
    const ProfileCipherInForce profile = ProfileCipher(options, kNothingSaved);
    entry.password = ReadSitePassword(localWithControlsShown(options.siteName), options.passwordStdin);
    check(entry);
    writing(*sites, [&] {
        RequireProfileKey(profile, shownName(options), kNothingSaved);
        // Saved meanwhile by another program: this add must not overwrite it.
        if (StoredSiteName(*sites, toBytes(entry.name)))
            throw CliError(kExitUsage, shownName(options) + ": a site of that name is saved already");
        SaveSite(*sites, profile.cipher, entry);
        // The certificate the operator checked elsewhere, pinned as the window's "Trust" pins it.
        if (!options.trustFingerprint.empty())
            sites->WriteString(toBytes(entry.name), kCertSHA256, options.trustFingerprint);
    });
    return kExitOk;
}

int siteSet(const CliOptions& options) {
    const auto sites = OpenSites();
    if (!sites) noSuchSite(options);
    const std::string name = savedName(*sites, options);
    check(merged(*sites, name, options));
    // Only a new password needs the key; the others are saved without it.
    std::optional<ProfileCipherInForce> profile;
    if (options.passwordStdin) profile = ProfileCipher(options, kNothingSaved);
    std::optional<QString> password;
    if (options.passwordStdin) password = ReadSitePassword(localWithControlsShown(options.siteName), true);
    const TDiamond noKey;
    writing(*sites, [&] {
        if (profile) RequireProfileKey(*profile, shownName(options), kNothingSaved);
        // Read again inside the transaction: what another program saved meanwhile stays,
        // but for the fields given.
        SiteEntry entry = merged(*sites, savedName(*sites, options), options);
        entry.password = password;
        check(entry);
        SaveSite(*sites, profile ? profile->cipher : noKey, entry);
    });
    return kExitOk;
}

int siteRemove(const CliOptions& options) {
    const auto sites = OpenSites();
    if (!sites) noSuchSite(options);
    writing(*sites, [&] { DeleteSite(*sites, savedName(*sites, options)); });
    return kExitOk;
}

int siteShow(const CliOptions& options) {
    const auto sites = OpenSites();
    if (!sites) noSuchSite(options);
    const std::string name = savedName(*sites, options);
    const SiteKey site(*sites, name);
    const SiteSummary summary = ReadSiteSummary(name, site);
    QByteArray out;
    if (options.json) {
        out = CompactJsonLine(QJsonDocument(SummaryJson(summary)));
    } else {
        const struct {
            const char* label;
            std::string value;
        } fields[] = {
            {"name", summary.name},   {"host", summary.host},         {"port", std::to_string(summary.port)},
            {"login", summary.login}, {"security", summary.security}, {"certificate", summary.certificate},
        };
        for (const auto& f : fields)
            out += QByteArray(f.label) + ": " + QByteArray::fromStdString(ShownText(f.value)) + '\n';
    }
    WriteOutput(stdout, out);
    FlushOutput(stdout);
    return kExitOk;
}

} // namespace

int RunSiteAction(const CliOptions& options) {
    const struct {
        CliOptions::Action action;
        int (*run)(const CliOptions&);
    } actions[] = {
        {CliOptions::Action::SiteAdd, siteAdd},
        {CliOptions::Action::SiteSet, siteSet},
        {CliOptions::Action::SiteRemove, siteRemove},
        {CliOptions::Action::SiteShow, siteShow},
    };
    for (const auto& a : actions) {
        if (a.action != options.action) continue;
        try {
            return a.run(options);
        } catch (const Exception& error) {
            // A stored value the program cannot use (the store's words name it).
            throw CliError(kExitUsage, shownName(options) + ": " + ShownText(error.Message()));
        }
    }
    return kExitUsage;
}
