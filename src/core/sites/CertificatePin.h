// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Trust on first use for the TLS certificates of saved sites. A certificate that the
// system's trust store vouches for passes without a question. Any other is asked about
// the first time a site shows it; trusting it pins its SHA-256 fingerprint in the site's
// "CertSHA256" value (64 hexadecimal digits, upper case, no separators; either case, and
// colons between the pairs, are read too). Later logins compare silently; a different
// certificate is refused unless the new one is trusted, which then replaces the pin.
// Who is asked, and how, is the caller's: the window asks the user, a script decides by
// its arguments.
#include <QList>
#include <QString>
#include <functional>
#include <string>

class QSslCertificate;
class QSslError;
class TRegIniFile;

// A certificate with errors compared with the site's pin.
struct PinCheck {
    enum Outcome { Pinned, Unknown, Changed };
    std::string siteName;
    Outcome outcome;
    std::string pinned; // as stored; empty when none
    std::string shown;  // the certificate's fingerprint, as stored
};

// Asked about a certificate that is not pinned, with the errors the checks found; true
// trusts it, and pins it.
using PinQuestion = std::function<bool(const PinCheck& check, const QSslCertificate& certificate,
                                       const QList<QSslError>& errors)>;

// Told, with a sentence to show, when the pinned certificate is accepted although it has
// expired or is not valid yet: the pin decides, but the user should know.
using PinNotice = std::function<void(const std::string& text)>;

// Answers the FTP client's certificate question for the site of that name below the
// sites key: true accepts the certificate despite errors. A site not saved (or deleted
// since it was loaded) is trusted for this login only: the pin alone would make a half site.
bool TrustWithPin(TRegIniFile& sites, const std::string& siteName, const QSslCertificate& certificate,
                  const QList<QSslError>& errors, const PinQuestion& ask, const PinNotice& notice = {});

// The fingerprint as stored, and as shown (pairs of digits joined by ':').
std::string StoredFingerprint(const QSslCertificate& certificate);
QString ShownFingerprint(const std::string& stored);
// A fingerprint typed in by hand, in lower case or with the colons it is shown with, as stored.
std::string TypedFingerprint(const std::string& typed);
// The pin, read as typed, is the certificate's fingerprint as stored.
bool SameFingerprint(const std::string& pinned, const std::string& shown);
