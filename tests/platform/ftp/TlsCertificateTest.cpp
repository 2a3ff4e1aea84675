// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's certificate question: asked with exactly the errors the certificate has, not
// asked for one the trust store vouches for, and a "no" ends the login at once.
#include "TlsSession.h"

#include <QSslConfiguration>
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

// Runs TLS logins with certificates made for each test and checks what reaches the question
// handler, what the server receives and how the login ends. A TlsSession pairs the client with its
// scripted server, records each question and answers it with its trust flag. The trust store is
// the process-wide default SSL configuration, so a TrustedAuthority has to exist before Connect
// and goes away with its test. Error lists are compared as sets, which makes order and repeats
// irrelevant.
std::set<QSslError::SslError> kindsOf(const QList<QSslError>& errors) {
    std::set<QSslError::SslError> kinds;
    for (const auto& e : errors)
        kinds.insert(e.error());
    return kinds;
}

// Adds an authority to the trust store every new connection uses, for one test.
class TrustedAuthority {
public:
    // saved_ is taken before the default changes and the authority is added to a copy, so the
    // destructor can put back the earlier configuration unchanged.
    explicit TrustedAuthority(const TestIdentity& authority)
        : saved_(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration conf = saved_;
        conf.addCaCertificates({authority.certificate});
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    // Runs even when an ASSERT leaves the test early; otherwise later tests in the same process
    // would go on trusting the authority.
    ~TrustedAuthority() { QSslConfiguration::setDefaultConfiguration(saved_); }

private:
    QSslConfiguration saved_;
};

} // namespace

TEST(TlsCertificate, QuestionCarriesTheErrorsOfTheCertificateShown) {
    const struct {
        const char* name;
        QStringList names; // the certificate's subject alternative names
        std::set<QSslError::SslError> kinds;
    } cases[] = {
        {"self-signed for the host", {"127.0.0.1"}, {QSslError::SelfSignedCertificate}},
        {"self-signed for another name",
         {"another-name"},
         {QSslError::SelfSignedCertificate, QSslError::HostNameMismatch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(TFtpSecurity::Explicit, selfSignedIdentity("zefrun-site", c.names));
        s.ftp->Connect();
        // Stops the test here when no question came, because questions[0] is read next.
        ASSERT_EQ(s.questions.size(), 1u);
        EXPECT_EQ(kindsOf(s.questions[0].errors), c.kinds);
        for (const auto& e : s.questions[0].errors)
            EXPECT_EQ(e.certificate(), s.identity.certificate) << e.errorString().toStdString();
        // TlsSession answers yes unless told otherwise, so both logins complete in spite of the
        // errors.
        EXPECT_TRUE(s.ftp->Connected());
    }
}

TEST(TlsCertificate, NoMeansNothingMoreIsSent) {
    const struct {
        const char* name;
        TFtpSecurity security;
        bool asked; // false: no question handler at all
        // An explicit login has already sent AUTH TLS in clear when the certificate appears; an
        // implicit one starts with the handshake, so the server has no line at all.
        Lines received;
    } cases[] = {
        {"explicit, refused", TFtpSecurity::Explicit, true, {"AUTH TLS"}},
        {"explicit, nobody to ask", TFtpSecurity::Explicit, false, {"AUTH TLS"}},
        {"implicit, refused", TFtpSecurity::Implicit, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(c.security);
        s.trust = false;
        // The TlsSession constructor installs a handler, so it has to be removed afterwards.
        // Having nobody to ask must count as a no.
        if (!c.asked) s.ftp->OnVerifyCertificate = nullptr;
        EXPECT_EQ(TlsSession::failureOf([&] { s.ftp->Connect(); }), "Certificate not trusted");
        EXPECT_EQ(s.questions.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(s.server.received(), c.received);
        EXPECT_EQ(s.statuses.back(), "Disconnected");
        EXPECT_FALSE(s.ftp->Connected());
        // The client never reports a connection, yet it does report the end of one.
        EXPECT_EQ(s.connects, 0);
        EXPECT_EQ(s.disconnects, 1);
    }
}

TEST(TlsCertificate, TrustStoreDecidesForCertificatesItVouchesFor) {
    const TestIdentity authority = authorityIdentity("Zefrun test authority");
    // Declared outside the loop so that the authority is in the default configuration before
    // either session connects.
    const TrustedAuthority trusted(authority);
    const struct {
        const char* name;
        QStringList names;
        size_t questions;
    } cases[] = {
        {"issued for the host", {"127.0.0.1"}, 0},
        {"issued for another name", {"another-name"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSession s(TFtpSecurity::Explicit, issuedIdentity(authority, "zefrun-site", c.names));
        s.ftp->Connect();
        EXPECT_TRUE(s.ftp->Connected());
        ASSERT_EQ(s.questions.size(), c.questions);
        if (c.questions) {
            // Only the name is left to object to, since the issuer is now trusted.
            EXPECT_EQ(kindsOf(s.questions[0].errors), std::set{QSslError::HostNameMismatch});
        }
    }
}

TEST(TlsCertificate, FailureWhileAskingClosesTheConnection) {
    TlsSession s(TFtpSecurity::Explicit);
    // Takes the place of the recording handler and throws instead of answering; the exception has
    // to come out of Connect with its message intact.
    s.ftp->OnVerifyCertificate = [](const QSslCertificate&, const QList<QSslError>&) -> bool {
        throw Exception("Failed to set data for 'CertSHA256'");
    };
    // Stays empty if Connect returns normally, which makes the comparison below fail.
    std::string failure;
    try {
        s.ftp->Connect();
    } catch (const Exception& e) {
        failure = e.Message();
    }
    EXPECT_EQ(failure, "Failed to set data for 'CertSHA256'");
    EXPECT_FALSE(s.ftp->Connected());
    EXPECT_EQ(s.disconnects, 1);
    EXPECT_EQ(s.server.received(), Lines{"AUTH TLS"});
}

TEST(TlsCertificate, EveryLoginAsksAfresh) {
    // What one login accepted must not pass unasked at the next, which may be another site's.
    TlsSession s(TFtpSecurity::Explicit);
    s.ftp->Connect();
    s.ftp->Disconnect();
    // The same client is used again with the answer turned to no; a remembered yes would let the
    // second Connect succeed and leave the count at 1.
    s.trust = false;
    EXPECT_EQ(TlsSession::failureOf([&] { s.ftp->Connect(); }), "Certificate not trusted");
    EXPECT_EQ(s.questions.size(), 2u);
}

TEST(TlsCertificate, AWeakCertificateIsRefusedWithoutAQuestion) {
    const struct {
        const char* name;
        Weakness weakness;
        const char* why;
    } cases[] = {
        {"RSA-1024", Weakness::Rsa1024,
         "The server's certificate is too weak to trust: its RSA key has 1024 bits, fewer than the 2048 a "
         "safe "
         "one needs"},
        {"MD5 signature", Weakness::Md5Signature,
         "The server's certificate is too weak to trust: it is signed with MD5, which can be forged"},
        {"SHA-1 signature", Weakness::Sha1Signature,
         "The server's certificate is too weak to trust: it is signed with SHA-1, which can be forged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const TFtpSecurity security : {TFtpSecurity::Explicit, TFtpSecurity::Implicit}) {
            // trust is still true here, so the refusal can't stem from the handler's answer.
            TlsSession s(security, weakIdentity("zefrun-site", c.weakness));
            EXPECT_EQ(TlsSession::failureOf([&] { s.ftp->Connect(); }), c.why);
            EXPECT_TRUE(s.questions.empty());
            EXPECT_EQ(s.server.received(), security == TFtpSecurity::Explicit ? Lines{"AUTH TLS"} : Lines{});
            EXPECT_FALSE(s.ftp->Connected());
        }
    }
}

TEST(TlsCertificate, AWeakCertificateIsRefusedEvenWhenTheTrustStoreVouchesForIt) {
    const TestIdentity authority = weakIdentity("Zefrun weak authority", Weakness::Rsa1024, true);
    const TrustedAuthority trusted(authority);
    TlsSession s(TFtpSecurity::Explicit, issuedIdentity(authority, "zefrun-site", {"127.0.0.1"}));
    // The weak key is the authority's, and the message names the issuer: the strength check covers
    // the chain above the server's certificate, and being in the trust store doesn't exempt a key.
    EXPECT_EQ(
        TlsSession::failureOf([&] { s.ftp->Connect(); }),
        "The certificate of the server's issuer is too weak to trust: its RSA key has 1024 bits, fewer than "
        "the 2048 "
        "a safe one needs");
    EXPECT_TRUE(s.questions.empty());
}
