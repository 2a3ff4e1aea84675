// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Trust on first use for the TLS certificates of saved sites. A certificate that the
// system's trust store vouches for passes without a question. Any other is asked about
// the first time a site shows it; "Trust" pins its SHA-256 fingerprint in the site's
// "CertSHA256" value (64 hexadecimal digits, upper case, no separators; either case, and
// colons between the pairs, are read too). Later logins compare silently; a different certificate is refused
// unless the user trusts the new one, which then replaces the pin.
#include <QList>
#include <QString>
#include <string>

class QSslCertificate;
class QSslError;
class TRegIniFile;

// Answers the FTP client's certificate question for the site of that name below the
// sites key: true accepts the certificate despite errors.
bool TrustSiteCertificate(TRegIniFile& sites, const std::string& siteName, const QSslCertificate& certificate,
                          const QList<QSslError>& errors);

// The fingerprint as stored, and as shown to the user (pairs of digits joined by ':').
std::string StoredFingerprint(const QSslCertificate& certificate);
QString ShownFingerprint(const std::string& stored);
