// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CertificateTrust.h"

#include "core/sites/CertificatePin.h"
#include "core/sites/CertificateText.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/system/OneLineText.h"
#include "platform/system/Win1252.h"

#include <QSslCertificate>
#include <QSslError>

namespace {

// Trusting takes the Trust button itself; Enter, Escape and the close box cancel.
const QStringList kFirstUseButtons = {"&Trust", "Cancel"};
const QStringList kChangedButtons = {"&Trust the new certificate", "Cancel"};
// The index of Cancel in both lists, which must keep it second: the answer 0, compared with below,
// is the button that trusts.
const int kCancel = 1;

QString describe(const QSslCertificate& certificate) {
    return CertificateFieldLines(certificate).join('\n');
}

QString problems(const QList<QSslError>& errors) {
    QStringList lines;
    for (const QString& line : CertificateErrorLines(errors))
        lines << "- " + line;
    return lines.join("\n");
}

// The fingerprint in its field: pairs of digits, 16 a line, under a label of its own.
QString fingerprintField(const QString& label, const std::string& stored) {
    // A pin from the store is shown as it was read, one line at a time all the same.
    const QString shown = OneLineText(ShownFingerprint(TypedFingerprint(stored)));
    // Each pair takes three characters with its separator. The 95 characters of a SHA-256
    // fingerprint make two lines, from 0 and from 48, and taking 47 at a time leaves out the
    // separator at the break.
    constexpr qsizetype kLine = 16 * 3;
    QStringList lines{label};
    for (qsizetype at = 0; at < shown.size(); at += kLine)
        lines << shown.mid(at, kLine - 1);
    return lines.join('\n');
}

QString firstUseText(const QString& site, const QSslCertificate& certificate,
                     const QList<QSslError>& errors) {
    // All three texts go into one arg call, so a "%2" inside a site name or a certificate field
    // stays as it is; chained calls would replace it.
    return QString("The server of the site \"%1\" shows a certificate that this computer does not trust "
                   "by itself:\n%2\n\nThe certificate, as the server describes it:\n%3\n\nTrust this "
                   "certificate for this site from now on? Trust it only if its fingerprint below is the "
                   "one the site gave you.")
        .arg(site, problems(errors), describe(certificate));
}

QString changedText(const QString& site, const QSslCertificate& certificate) {
    return QString(
               "WARNING: the certificate of the site \"%1\" is not the one you trusted before. Someone may "
               "be listening in on the connection. Trust the new certificate only if you know that the "
               "site changed it.\n\nThe certificate shown, as the server describes it:\n%2")
        .arg(site, describe(certificate));
}

} // namespace

// Returns true only when the trusting button is chosen, and stores nothing itself: keeping the new
// pin is up to the caller. Every outcome but Unknown is worded as a changed certificate and shows
// check.pinned.
bool AskToTrustCertificate(const PinCheck& check, const QSslCertificate& certificate,
                           const QList<QSslError>& errors) {
    // The name stands inside a sentence of the dialog, so it is brought to one line first; a line
    // break in it could otherwise pass for the dialog's own text.
    const QString name = OneLineText(fromBytes(check.siteName));
    const std::string shown = StoredFingerprint(certificate);
    if (check.outcome == PinCheck::Unknown)
        return dialogs().AskWithField("Unknown certificate", firstUseText(name, certificate, errors),
                                      fingerprintField("SHA-256 fingerprint:", shown), kFirstUseButtons,
                                      kCancel) == 0;
    // Both fingerprints go through the same layout, one above the other, so that they can be
    // compared pair by pair.
    const QString fingerprints = fingerprintField("Trusted SHA-256 fingerprint:", check.pinned) + "\n\n" +
                                 fingerprintField("Shown SHA-256 fingerprint:", shown);
    return dialogs().AskWithField("Certificate changed", changedText(name, certificate), fingerprints,
                                  kChangedButtons, kCancel) == 0;
}
