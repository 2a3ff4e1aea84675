// SPDX-License-Identifier: GPL-3.0-or-later
// list: the saved sites, one a line (name, host, port, login name, security, separated
// by tabs), or a JSON array of them. Never a password.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "SiteStore.h"
#include "persistence/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/Win1252.h"
#include "profiles/SiteKey.h"
#include "profiles/SiteLogin.h"
#include "profiles/SiteSecurity.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <vector>

namespace {

using namespace StoreLayout;

// Windows-1252 bytes as stored.
struct SiteSummary {
    std::string name, host;
    int port;
    std::string login, security;
};

// Read as the window reads a site it loads: the port the connection would use.
SiteSummary summaryOf(TRegIniFile& sites, const std::string& name) {
    const SiteKey site(sites, name);
    return {name, site.ReadText(kHostName, ""), site.ReadInteger(kPort, kDefaultSitePort),
            site.ReadText(kLogIn, ""), SecurityName(ReadSecurity(sites, name))};
}

std::vector<SiteSummary> savedSites() {
    std::vector<SiteSummary> summaries;
    const auto sites = OpenSites();
    if (!sites) return summaries;
    std::vector<std::string> names;
    try {
        sites->ReadSections(names);
        for (const auto& name : names)
            summaries.push_back(summaryOf(*sites, name));
    } catch (const Exception& error) {
        const std::string site = summaries.size() < names.size() ? names[summaries.size()] : std::string();
        throw CliError(kExitUsage, "site '" + ShownText(site) + "': " + ShownText(error.Message()));
    }
    return summaries;
}

QByteArray asText(const std::vector<SiteSummary>& sites) {
    QByteArray text;
    for (const auto& s : sites) {
        QByteArrayList columns;
        for (const std::string& column : {s.name, s.host, std::to_string(s.port), s.login, s.security})
            columns << QByteArray::fromStdString(ShownText(column));
        text += columns.join('\t') + '\n';
    }
    return text;
}

QByteArray asJson(const std::vector<SiteSummary>& sites) {
    QJsonArray array;
    for (const auto& s : sites)
        array.append(QJsonObject{{"name", fromBytes(s.name)},
                                 {"host", fromBytes(s.host)},
                                 {"port", s.port},
                                 {"login", fromBytes(s.login)},
                                 {"security", fromBytes(s.security)}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

int RunList(const CliOptions& options) {
    const std::vector<SiteSummary> sites = savedSites();
    WriteOutput(stdout, options.json ? asJson(sites) : asText(sites));
    FlushOutput(stdout);
    return kExitOk;
}
