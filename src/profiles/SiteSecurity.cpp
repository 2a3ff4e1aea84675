// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/SiteSecurity.h"

#include "app/MainForm.h"
#include "persistence/StoreLayout.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "profiles/CertificateTrust.h"
#include "profiles/SiteKey.h"

#include <QComboBox>
#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using StoreLayout::kSecurity;

const struct {
    TFtpSecurity security;
    const char* name;
} kNames[] = {
    {TFtpSecurity::None, "None"},
    {TFtpSecurity::Explicit, "Explicit"},
    {TFtpSecurity::Implicit, "Implicit"},
};

// Names of the store and of the drop-down compare as the store compares value names.
bool sameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The names of the site's values; none when no site of that name is stored.
std::vector<std::string> storedValues(TRegIniFile& sites, const std::string& siteName) {
    if (!SiteKey(sites, siteName).Named()) return {};
    return sites.ReadSectionNames(siteName);
}

} // namespace

QStringList SecurityNames() {
    QStringList names;
    for (const auto& n : kNames)
        names << n.name;
    return names;
}

TFtpSecurity ReadSecurity(TRegIniFile& sites, const std::string& siteName) {
    const std::vector<std::string> values = storedValues(sites, siteName);
    if (values.empty()) return TFtpSecurity::Explicit;
    if (std::none_of(values.begin(), values.end(),
                     [](const std::string& v) { return sameName(v, kSecurity); }))
        return TFtpSecurity::None;
    const std::string stored = SiteKey(sites, siteName).ReadText(kSecurity, "");
    for (const auto& n : kNames)
        if (sameName(stored, n.name)) return n.security;
    throw Exception("Invalid value '" + stored + "' for '" + kSecurity + "': use None, Explicit or Implicit");
}

void WriteSecurity(const SiteKey& site, TFtpSecurity security) {
    for (const auto& n : kNames)
        if (n.security == security) site.WriteText(kSecurity, n.name);
}

TFtpSecurity SecurityShown(const QComboBox* field) {
    const int index = field->currentIndex();
    return index >= 0 && index < int(std::size(kNames)) ? kNames[index].security : TFtpSecurity::Explicit;
}

void ShowSecurity(QComboBox* field, TFtpSecurity security) {
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (kNames[i].security == security) field->setCurrentIndex(i);
}

void LoadSecurityIntoClient(TfrmMain& form, const std::string& siteName) {
    const TFtpSecurity security = ReadSecurity(form.Sites(), siteName);
    form.FTP->Security = security;
    form.FTP->OnVerifyCertificate = [&form, siteName](const QSslCertificate& certificate,
                                                      const QList<QSslError>& errors) {
        return TrustSiteCertificate(form.Sites(), siteName, certificate, errors);
    };
}
