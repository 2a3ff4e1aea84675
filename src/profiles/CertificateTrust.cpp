// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CertificateTrust.h"

#include "core/sites/CertificatePin.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/Win1252.h"

#include <QSslCertificate>
#include <QSslError>
#include <algorithm>

namespace {

// Trusting takes the Trust button itself; Enter, Escape and the close box cancel.
const QStringList kFirstUseButtons = {"&Trust", "Cancel"};
const QStringList kChangedButtons = {"&Trust the new certificate", "Cancel"};
const int kCancel = 1;

// "CN=host, O=group, C=NL": the usual attributes from the most to the least specific,
// then any others.
QString distinguishedName(const QSslCertificate& certificate, bool issuer) {
    static const QList<QByteArray> kOrder = {"CN", "OU", "O", "L", "ST", "C"};
    QList<QByteArray> attributes =
        issuer ? certificate.issuerInfoAttributes() : certificate.subjectInfoAttributes();
    std::stable_sort(attributes.begin(), attributes.end(), [](const QByteArray& a, const QByteArray& b) {
        const auto rank = [](const QByteArray& x) {
            const qsizetype i = kOrder.indexOf(x);
            return i < 0 ? kOrder.size() : i;
        };
        return rank(a) < rank(b);
    });
    QStringList parts;
    for (const QByteArray& attribute : attributes) {
        const QStringList values =
            issuer ? certificate.issuerInfo(attribute) : certificate.subjectInfo(attribute);
        for (const QString& value : values)
            parts << QString::fromLatin1(attribute) + "=" + value;
    }
    return parts.join(", ");
}

QString describe(const QSslCertificate& certificate) {
    return QString("Subject: %1\nIssuer: %2\nValid from: %3\nValid until: %4\nSHA-256 fingerprint: %5")
        .arg(distinguishedName(certificate, false), distinguishedName(certificate, true),
             certificate.effectiveDate().toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'"),
             certificate.expiryDate().toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'"),
             ShownFingerprint(StoredFingerprint(certificate)));
}

QString problems(const QList<QSslError>& errors) {
    QStringList lines;
    for (const QSslError& error : errors)
        lines << "- " + error.errorString();
    return lines.join("\n");
}

QString firstUseText(const QString& site, const QSslCertificate& certificate,
                     const QList<QSslError>& errors) {
    return QString("The server of the site \"%1\" shows a certificate that this computer does not trust "
                   "by itself:\n%2\n\n%3\n\nTrust this certificate for this site from now on?")
        .arg(site, problems(errors), describe(certificate));
}

QString changedText(const QString& site, const std::string& pinned, const QSslCertificate& certificate) {
    return QString(
               "WARNING: the certificate of the site \"%1\" is not the one you trusted before. Someone may "
               "be listening in on the connection. Trust the new certificate only if you know that the "
               "site changed it.\n\nTrusted SHA-256 fingerprint: %2\nShown SHA-256 fingerprint: %3\n\n"
               "The certificate shown:\n%4")
        .arg(site, ShownFingerprint(pinned), ShownFingerprint(StoredFingerprint(certificate)),
             describe(certificate));
}

} // namespace

bool AskToTrustCertificate(const PinCheck& check, const QSslCertificate& certificate,
                           const QList<QSslError>& errors) {
    const QString name = fromBytes(check.siteName);
    if (check.outcome == PinCheck::Unknown)
        return dialogs().Ask("Unknown certificate", firstUseText(name, certificate, errors), kFirstUseButtons,
                             kCancel) == 0;
    return dialogs().Ask("Certificate changed", changedText(name, check.pinned, certificate), kChangedButtons,
                         kCancel) == 0;
}
