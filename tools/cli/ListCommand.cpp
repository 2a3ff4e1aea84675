// SPDX-License-Identifier: GPL-3.0-or-later
// list: the saved sites, one a line (name, host, port, login name, security, separated
// by tabs), or a JSON array of them (with each pinned fingerprint). Never a password.
#include "CliCommands.h"
#include "CliError.h"
#include "CliJson.h"
#include "CliOutput.h"
#include "CliText.h"
#include "SitePattern.h"
#include "SiteStore.h"
#include "core/sites/SiteValues.h"
#include "platform/registry/RegIniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

// The sites listed, and whether one of them could not be read.
struct Listed {
    std::vector<SiteSummary> sites;
    bool someUnread = false;
};

// One pass over the sites in one read of the store, so a window saving meanwhile is
// seen wholly or not at all. A site whose values cannot be read is named on standard
// error, with the store's words for the value, and left out.
Listed savedSites(const CliOptions& options) {
    const auto sites = OpenSites();
    std::vector<TRegIniFile::SectionValues> sections;
    try {
        if (sites) sections = sites->ReadSectionsWithValues();
    } catch (const Exception& error) {
        StoreUnreadable(ShownText(error.Message()));
    }
    std::vector<std::string> stored;
    std::unordered_map<std::string, std::size_t> index;
    for (const auto& section : sections) {
        index.emplace(section.name, stored.size());
        stored.push_back(section.name);
    }
    Listed listed;
    for (const std::string& name : SelectSites(stored, options.sites, options.exclude)) {
        auto& section = sections[index.at(name)];
        try {
            listed.sites.push_back(ReadSiteSummary(name, SiteSnapshot(std::move(section.values))));
        } catch (const Exception& error) {
            PrintErrorLine("site '" + ShownText(name) + "': " + ShownText(error.Message()));
            listed.someUnread = true;
        }
    }
    return listed;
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
        array.append(SummaryJson(s));
    return CompactJsonLine(QJsonDocument(array));
}

} // namespace

int RunList(const CliOptions& options) {
    const Listed listed = savedSites(options);
    WriteOutput(stdout, options.json ? asJson(listed.sites) : asText(listed.sites));
    FlushOutput(stdout);
    return listed.someUnread ? kExitCommandFailed : kExitOk;
}
