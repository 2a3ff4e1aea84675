// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Throwaway certificates for TLS tests, made at run time with OpenSSL (EC P-256 keys, so
// making one costs next to nothing; the weak ones RSA or DSA): self-signed ones as glftpd sites show them,
// and a small authority with certificates it signed, for the case the trust store vouches for.
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <string>

struct TestIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// When a certificate is valid: now (from an hour ago for 30 days), or a month away
// from now, in the past or in the future.
enum class Validity { Current, Expired, NotYetValid };

// A certificate signed by its own key. names become its subject alternative names
// (an IP address or a DNS name each); commonName its subject's CN.
TestIdentity selfSignedIdentity(const QString& commonName, const QStringList& names = {},
                                Validity validity = Validity::Current);
// What makes a certificate too weak to trust: a key too short, or a broken digest.
enum class Weakness { None, Rsa1024, Dsa1024, Md5Signature, Sha1Signature };
// A self-signed certificate with that weakness; an authority's when authority.
TestIdentity weakIdentity(const QString& commonName, Weakness weakness, bool authority = false);
// A certification authority, to add to a trust store.
TestIdentity authorityIdentity(const QString& commonName);
// A server certificate issued by authority.
TestIdentity issuedIdentity(const TestIdentity& authority, const QString& commonName,
                            const QStringList& names);

// A certificate's SHA-256 fingerprint as stored (64 upper-case digits) and as shown
// (pairs joined by ':'), written out here so the tests do not take the program's word.
std::string storedFingerprint(const QSslCertificate& certificate);
std::string shownFingerprint(const QSslCertificate& certificate);
