// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/sites/CertificateText.h"

#include "platform/system/OneLineText.h"

#include <QDateTime>
#include <QSslCertificate>
#include <QSslError>
#include <algorithm>

namespace {

// "CN=host, O=group, C=NL": the usual attributes from the most to the least specific,
// then any others.
QString distinguishedName(const QSslCertificate& certificate, bool issuer) {
    static const QList<QByteArray> kOrder = {"CN", "OU", "O", "L", "ST", "C"};
    QList<QByteArray> attributes =
        issuer ? certificate.issuerInfoAttributes() : certificate.subjectInfoAttributes();
    // Known attributes rank 0 to 5 and the rest all rank 6. The sort must be stable so that those
    // equals keep the order Qt gave them: C, emailAddress, O, CN comes out as CN, O, C,
    // emailAddress.
    std::stable_sort(attributes.begin(), attributes.end(), [](const QByteArray& a, const QByteArray& b) {
        const auto rank = [](const QByteArray& x) {
            const qsizetype i = kOrder.indexOf(x);
            // indexOf gives -1 for an attribute outside kOrder; used as it is, that would sort
            // ahead of CN instead of after C.
            return i < 0 ? kOrder.size() : i;
        };
        return rank(a) < rank(b);
    });
    QStringList parts;
    for (const QByteArray& attribute : attributes) {
        const QStringList values =
            issuer ? certificate.issuerInfo(attribute) : certificate.subjectInfo(attribute);
        // One attribute can carry several values, such as two OU entries; each becomes a part of
        // its own, "OU=a, OU=b".
        for (const QString& value : values)
            parts << QString::fromLatin1(attribute) + "=" + value;
    }
    return parts.join(", ");
}

QString alternativeNames(const QSslCertificate& certificate) {
    const auto names = certificate.subjectAlternativeNames();
    QStringList shown;
    // The map's keys, the kinds of name (DNS, IP address), are dropped, so the values of all kinds
    // stand in one list.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        shown << it.value();
    return shown.join(", ");
}

QString utc(const QDateTime& time) {
    // An invalid date formats as an empty string, which makes CertificateFields leave its row out.
    return time.toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'");
}

} // namespace

QList<CertificateField> CertificateFields(const QSslCertificate& certificate) {
    const QList<CertificateField> all = {
        {"Subject", distinguishedName(certificate, false)}, {"Issuer", distinguishedName(certificate, true)},
        {"Names", alternativeNames(certificate)},           {"Valid from", utc(certificate.effectiveDate())},
        {"Valid until", utc(certificate.expiryDate())},
    };
    QList<CertificateField> fields;
    // The helpers above return the certificate's text raw; this is where it is made one line, so a
    // new field has to go through this loop as well. A certificate without alternative names gets
    // no "Names" row.
    for (const CertificateField& field : all)
        if (!field.value.isEmpty()) fields.append({field.label, OneLineText(field.value)});
    return fields;
}

QStringList CertificateFieldLines(const QSslCertificate& certificate) {
    QStringList lines;
    for (const CertificateField& field : CertificateFields(certificate))
        lines << field.label + ": " + field.value;
    return lines;
}

QStringList CertificateErrorLines(const QList<QSslError>& errors) {
    QStringList lines;
    for (const QSslError& error : errors)
        // Qt names an error it has no name for "Unknown error"; it is still an error.
        lines << OneLineText(error.error() == QSslError::UnspecifiedError
                                 ? "The TLS library found a fault in the certificate that it does not name"
                                 : error.errorString());
    return lines;
}
