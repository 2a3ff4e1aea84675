// SPDX-License-Identifier: GPL-3.0-or-later
// list: the saved sites, one a line (name, host, port, login name, security, separated
// by tabs), or a JSON array of them. Never a password.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "SiteStore.h"
#include "core/sites/SiteValues.h"
#include "platform/registry/RegIniFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cstdio>
#include <vector>

namespace {

// One pass over the sites in one read of the store, so a window saving meanwhile is
// seen wholly or not at all.
std::vector<SiteSummary> savedSites() {
    std::vector<SiteSummary> summaries;
    const auto sites = OpenSites();
    if (!sites) return summaries;
    std::vector<TRegIniFile::SectionValues> sections;
    try {
        sections = sites->ReadSectionsWithValues();
    } catch (const Exception& error) {
        StoreUnreadable(ShownText(error.Message()));
    }
    summaries.reserve(sections.size());
    for (auto& section : sections) {
        const std::string name = section.name;
        try {
            summaries.push_back(
                ReadSiteSummary(std::move(section.name), SiteSnapshot(std::move(section.values))));
        } catch (const Exception& error) {
            throw CliError(kExitUsage, "site '" + ShownText(name) + "': " + ShownText(error.Message()));
        }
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
        array.append(SummaryJson(s));
    return QJsonDocument(array).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

int RunList(const CliOptions& options) {
    const std::vector<SiteSummary> sites = savedSites();
    WriteOutput(stdout, options.json ? asJson(sites) : asText(sites));
    FlushOutput(stdout);
    return kExitOk;
}
