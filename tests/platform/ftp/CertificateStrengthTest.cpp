// SPDX-License-Identifier: GPL-3.0-or-later
// Certificates too weak to trust, made with OpenSSL: short RSA and DSA keys and broken
// digests are named; a strong certificate, and the self-signature of an authority, pass.
#include "platform/ftp/CertificateStrength.h"
#include "TestCertificates.h"

#include <gtest/gtest.h>

// Compares the answers of CertificateWeakness, nullopt or a complete sentence, word for word with
// what is expected for freshly made certificates. The list it takes begins with the server's
// certificate and goes on with the issuers, and the sentence opens differently for each of the
// two. The last test goes one level lower and gives SignatureAlgorithmOid raw DER bytes: whole,
// cut short and malformed.
TEST(CertificateStrength, NamesWhatMakesACertificateTooWeak) {
    const std::string weak = "The server's certificate is too weak to trust: ";
    const struct {
        const char* name;
        TestIdentity identity;
        std::optional<std::string> why;
    } cases[] = {
        {"EC P-256, SHA-256", selfSignedIdentity("zefrun-site"), std::nullopt},
        {"RSA-1024", weakIdentity("zefrun-site", Weakness::Rsa1024),
         weak + "its RSA key has 1024 bits, fewer than the 2048 a safe one needs"},
        {"DSA-1024", weakIdentity("zefrun-site", Weakness::Dsa1024),
         weak + "its DSA key has 1024 bits, fewer than the 2048 a safe one needs"},
        {"RSA-2048 signed with MD5", weakIdentity("zefrun-site", Weakness::Md5Signature),
         weak + "it is signed with MD5, which can be forged"},
        {"RSA-2048 signed with SHA-1", weakIdentity("zefrun-site", Weakness::Sha1Signature),
         weak + "it is signed with SHA-1, which can be forged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CertificateWeakness({c.identity.certificate}), c.why);
    }
}

// The same MD5 signature that is named on a server's certificate yields nullopt on the authority's
// own, but the authority's 1024-bit key is still reported, in the issuer's wording. The order of
// the list decides which wording applies.
TEST(CertificateStrength, LooksAtTheIssuersButNotAnAuthoritysSelfSignature) {
    const TestIdentity leaf = selfSignedIdentity("zefrun-site");
    const TestIdentity md5Authority = weakIdentity("authority", Weakness::Md5Signature, true);
    const TestIdentity shortAuthority = weakIdentity("authority", Weakness::Rsa1024, true);
    EXPECT_EQ(CertificateWeakness({leaf.certificate, md5Authority.certificate}), std::nullopt);
    EXPECT_EQ(CertificateWeakness({leaf.certificate, shortAuthority.certificate}),
              "The certificate of the server's issuer is too weak to trust: its RSA key has 1024 bits, fewer "
              "than the "
              "2048 a safe one needs");
    // An empty list has nothing to report, so it gives nullopt instead of failing.
    EXPECT_EQ(CertificateWeakness({}), std::nullopt);
}

TEST(CertificateStrength, ReadsTheSignatureAlgorithmOnlyFromACertificate) {
    const QByteArray der = weakIdentity("zefrun-site", Weakness::Md5Signature).certificate.toDer();
    EXPECT_EQ(SignatureAlgorithmOid(der), QByteArray("\x2a\x86\x48\x86\xf7\x0d\x01\x01\x04"));
    // Cut anywhere, or not a certificate at all, it names none.
    for (const qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(4), der.size() / 2, der.size() - 1})
        EXPECT_EQ(SignatureAlgorithmOid(der.left(cut)), QByteArray()) << cut;
    EXPECT_EQ(SignatureAlgorithmOid(QByteArray("\x30\x84\xff\xff\xff\xff", 6)), QByteArray());
    // The length is passed because the array ends in a zero byte, at which a constructor given
    // only the pointer would stop.
    EXPECT_EQ(SignatureAlgorithmOid(QByteArray("\x04\x02\x30\x00", 4)), QByteArray());
}
