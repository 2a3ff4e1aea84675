// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ftp/CertificateStrength.h"

#include <QSslCertificate>
#include <QSslKey>
#include <string>

namespace {

// One DER element: where its content starts and how long it is.
struct Element {
    unsigned char tag = 0;
    qsizetype content = 0;
    qsizetype length = 0;
    // One past the content, which is where the next sibling element begins.
    qsizetype end() const { return content + length; }
};

// The element at der[at], within limit; nothing when it does not fit.
std::optional<Element> elementAt(const QByteArray& der, qsizetype at, qsizetype limit) {
    if (at + 2 > limit) return std::nullopt;
    Element e;
    e.tag = static_cast<unsigned char>(der[at]);
    const auto first = static_cast<unsigned char>(der[at + 1]);
    qsizetype i = at + 2;
    // Below 0x80 the byte is the length itself; otherwise its low seven bits count the big-endian
    // length bytes that follow. For 30 82 01 0A, two bytes give 0x010A, so 266 bytes of content
    // start at offset 4.
    if (first < 0x80) {
        e.length = first;
    } else {
        const int bytes = first & 0x7F;
        // A count of zero is the indefinite form, which DER does not allow. The last test keeps
        // the loop below from reading past limit.
        if (bytes == 0 || bytes > 4 || i + bytes > limit) return std::nullopt;
        for (int b = 0; b < bytes; ++b)
            e.length = e.length << 8 | static_cast<unsigned char>(der[i++]);
    }
    e.content = i;
    // Compared with the room left rather than by adding to i, so a huge claimed length cannot
    // overflow the sum.
    if (e.length > limit - i) return std::nullopt;
    return e;
}

constexpr unsigned char kSequence = 0x30;
constexpr unsigned char kOid = 0x06;

struct WeakDigest {
    // Compared as a zero-terminated string, so an entry holding a 0x00 byte would be cut short
    // there.
    const char* oid; // DER content bytes
    const char* name;
};

const WeakDigest kWeakDigests[] = {
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x02", "MD2"},   // md2WithRSAEncryption
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x03", "MD4"},   // md4WithRSAEncryption
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x04", "MD5"},   // md5WithRSAEncryption
    {"\x2a\x86\x48\x86\xf7\x0d\x01\x01\x05", "SHA-1"}, // sha1WithRSAEncryption
    {"\x2b\x0e\x03\x02\x1d", "SHA-1"},                 // sha1WithRSASignature (OIW)
    {"\x2a\x86\x48\xce\x38\x04\x03", "SHA-1"},         // dsa-with-sha1
    {"\x2a\x86\x48\xce\x3d\x04\x01", "SHA-1"},         // ecdsa-with-SHA1
};

std::optional<std::string> weakSignature(const QSslCertificate& certificate) {
    const QByteArray oid = SignatureAlgorithmOid(certificate.toDer());
    for (const WeakDigest& digest : kWeakDigests)
        if (oid == QByteArray(digest.oid)) return std::string(digest.name);
    return std::nullopt;
}

std::optional<std::string> weakKey(const QSslCertificate& certificate) {
    const QSslKey key = certificate.publicKey();
    const char* kind = key.algorithm() == QSsl::Rsa ? "RSA" : key.algorithm() == QSsl::Dsa ? "DSA" : nullptr;
    // Other key kinds, such as elliptic curve, pass unmeasured: their bit counts are far smaller
    // at like strength and do not compare with this limit.
    if (!kind || key.length() >= kLeastKeyBits) return std::nullopt;
    return std::string(kind) + " key has " + std::to_string(key.length()) + " bits";
}

std::string whose(qsizetype index) {
    if (index == 0) return "The server's certificate";
    if (index == 1) return "The certificate of the server's issuer";
    return "The certificate " + std::to_string(index) + " steps up the server's chain";
}

} // namespace

QByteArray SignatureAlgorithmOid(const QByteArray& der) {
    // Certificate ::= SEQUENCE { tbsCertificate, signatureAlgorithm SEQUENCE { OID, ... }, ... }
    const auto certificate = elementAt(der, 0, der.size());
    if (!certificate || certificate->tag != kSequence) return {};
    const auto tbs = elementAt(der, certificate->content, certificate->end());
    if (!tbs || tbs->tag != kSequence) return {};
    // The first element is only measured, never opened: with its content at 8 and a length of 500,
    // the algorithm is read at 508. Passing the parent's end as limit keeps a child from reaching
    // beyond its parent.
    const auto algorithm = elementAt(der, tbs->end(), certificate->end());
    if (!algorithm || algorithm->tag != kSequence) return {};
    const auto oid = elementAt(der, algorithm->content, algorithm->end());
    if (!oid || oid->tag != kOid) return {};
    return der.mid(oid->content, oid->length);
}

std::optional<std::string> CertificateWeakness(const QList<QSslCertificate>& chain) {
    // Runs from the server's certificate upwards and stops at the first finding, so a key's size
    // is named before its signature's digest.
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const QSslCertificate& certificate = chain[i];
        if (const auto key = weakKey(certificate))
            return whose(i) + " is too weak to trust: its " + *key + ", fewer than the " +
                   std::to_string(kLeastKeyBits) + " a safe one needs";
        // A self-signed certificate above the server's is signed with its own key, so that digest
        // vouches for no other certificate. This stands after the key check so its key is still
        // measured; at index 0 the signature is examined even when self-signed.
        if (i > 0 && certificate.isSelfSigned()) continue;
        if (const auto digest = weakSignature(certificate))
            return whose(i) + " is too weak to trust: it is signed with " + *digest + ", which can be forged";
    }
    return std::nullopt;
}
