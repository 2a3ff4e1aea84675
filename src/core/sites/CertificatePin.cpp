// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/CertificatePin.h"

#include "core/StoreLayout.h"
#include "core/sites/SiteKey.h"
#include "platform/registry/RegIniFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslError>
#include <QStringList>
#include <algorithm>

using StoreLayout::kCertSHA256;

// Decides whether a certificate that raised TLS errors is accepted for a site, by comparing its
// SHA-256 digest with the one stored for that site. The stored form is bare uppercase hex; small
// helpers convert between it, the colon-separated form for display and typed text. TrustWithPin
// brings them together: a matching pin accepts, a missing or different one goes to the ask
// callback, and a yes can become the new pin.
std::string StoredFingerprint(const QSslCertificate& certificate) {
    return certificate.digest(QCryptographicHash::Sha256).toHex().toUpper().toStdString();
}

QString ShownFingerprint(const std::string& stored) {
    QStringList pairs;
    // Steps by two digits: "AB12CD" becomes "AB:12:CD". An empty text stays empty.
    for (size_t i = 0; i < stored.size(); i += 2)
        pairs << QString::fromLatin1(stored.substr(i, 2)).toUpper();
    return pairs.join(':');
}

std::string TypedFingerprint(const std::string& typed) {
    return QByteArray::fromStdString(typed).toUpper().replace(":", "").toStdString();
}

// The pinned side alone is normalised, so "ab:12" matches "AB12"; shown must already have the form
// StoredFingerprint gives.
bool SameFingerprint(const std::string& pinned, const std::string& shown) {
    return TypedFingerprint(pinned) == shown;
}

namespace {

QString utc(const QDateTime& time) {
    return time.toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'");
}

// What a pinned certificate's dates say, when they say it is not valid now.
std::string validityNotice(const QSslCertificate& certificate, const QList<QSslError>& errors) {
    const auto has = [&](QSslError::SslError kind) {
        return std::any_of(errors.begin(), errors.end(),
                           [kind](const QSslError& e) { return e.error() == kind; });
    };
    QString dates;
    if (has(QSslError::CertificateExpired))
        dates = "expired on " + utc(certificate.expiryDate());
    else if (has(QSslError::CertificateNotYetValid))
        dates = "is not valid before " + utc(certificate.effectiveDate());
    else
        return {};
    return ("the certificate pinned for this site " + dates + "; it is accepted because it is the pinned one")
        .toStdString();
}

} // namespace

bool TrustWithPin(TRegIniFile& sites, const std::string& siteName, const QSslCertificate& certificate,
                  const QList<QSslError>& errors, const PinQuestion& ask, const PinNotice& notice) {
    // Without errors the pin is not read and nobody is asked.
    if (errors.isEmpty()) return true;
    // A null certificate has no fingerprint to compare or store, so it is refused before the
    // question.
    if (certificate.isNull()) return false;
    const SiteKey site(sites, siteName);
    PinCheck check{siteName, PinCheck::Unknown, site.ReadText(kCertSHA256, ""),
                   StoredFingerprint(certificate)};
    // An empty pin leaves the outcome Unknown, which lets the callback tell a first meeting from a
    // changed certificate.
    if (!check.pinned.empty())
        check.outcome = SameFingerprint(check.pinned, check.shown) ? PinCheck::Pinned : PinCheck::Changed;
    if (check.outcome == PinCheck::Pinned) {
        // The text is built when there is a notice to receive it; errors that are not about the
        // dates leave it empty, and nothing is said.
        const std::string text = notice ? validityNotice(certificate, errors) : std::string();
        if (!text.empty()) notice(text);
        return true;
    }
    if (!ask(check, certificate, errors)) return false;
    // For a site without values no pin is written, yet this call still accepts the certificate.
    if (site.HasValues()) site.WriteText(kCertSHA256, check.shown);
    return true;
}
