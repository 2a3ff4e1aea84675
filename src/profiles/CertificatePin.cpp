// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CertificatePin.h"

#include "persistence/StoreLayout.h"
#include "platform/registry/RegIniFile.h"
#include "profiles/SiteKey.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>

using StoreLayout::kCertSHA256;

std::string StoredFingerprint(const QSslCertificate& certificate) {
    // Gives 64 upper-case hex digits without separators, the form the other side of a comparison
    // must be brought to.
    return certificate.digest(QCryptographicHash::Sha256).toHex().toUpper().toStdString();
}

QString ShownFingerprint(const std::string& stored) {
    QStringList pairs;
    // Cuts the text into pairs, so "AB12CD" becomes "AB:12:CD"; an empty text stays empty.
    for (size_t i = 0; i < stored.size(); i += 2)
        pairs << QString::fromLatin1(stored.substr(i, 2)).toUpper();
    return pairs.join(':');
}

std::string TypedFingerprint(const std::string& typed) {
    return QByteArray::fromStdString(typed).toUpper().replace(":", "").toStdString();
}

// Only the pinned side is normalised, so a pin kept as "ab:12" equals "AB12"; shown must already
// be in StoredFingerprint's form.
bool SameFingerprint(const std::string& pinned, const std::string& shown) {
    return TypedFingerprint(pinned) == shown;
}

bool TrustWithPin(TRegIniFile& sites, const std::string& siteName, const QSslCertificate& certificate,
                  const QList<QSslError>& errors, const PinQuestion& ask) {
    if (errors.isEmpty()) return true;
    if (certificate.isNull()) return false;
    const SiteKey site(sites, siteName);
    PinCheck check{siteName, PinCheck::Unknown, site.ReadText(kCertSHA256, ""),
                   StoredFingerprint(certificate)};
    // Without a pin the outcome stays Unknown, which asks the first-use question.
    if (!check.pinned.empty())
        check.outcome = SameFingerprint(check.pinned, check.shown) ? PinCheck::Pinned : PinCheck::Changed;
    if (check.outcome == PinCheck::Pinned) return true;
    if (!ask(check, certificate, errors)) return false;
    // Trust is kept only for a named site whose section already holds values; otherwise it lasts
    // for this call and the next one asks again.
    if (site.Named() && !sites.ReadSectionNames(siteName).empty()) site.WriteText(kCertSHA256, check.shown);
    return true;
}
