// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window's certificate question and zefrun-cli's refusal show of a certificate
// and of the checks' errors. Every text that comes from the certificate is the server's
// to choose: each is one line (OneLineText), so none can add a line of its own, reorder
// the text or pass for the fingerprint, which is shown apart from them.
#include <QList>
#include <QString>
#include <QStringList>

class QSslCertificate;
class QSslError;

struct CertificateField {
    QString label; // "Subject", "Issuer", "Names", "Valid from", "Valid until"
    QString value; // one line, escaped and cut
};

// The fields the certificate fills, in that order.
QList<CertificateField> CertificateFields(const QSslCertificate& certificate);
// "Label: value", one line a field.
QStringList CertificateFieldLines(const QSslCertificate& certificate);
// Each error the checks found, in words, one line each.
QStringList CertificateErrorLines(const QList<QSslError>& errors);
