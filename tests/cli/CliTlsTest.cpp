// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli on TLS sites: the pinned certificate, an unknown or changed one (never a
// prompt, nothing sent in clear after AUTH TLS), and --trust-fingerprint.
#include "CliFixture.h"
#include "TestCertificates.h"
#include "core/sites/CertificatePin.h"

namespace {

// True when at least one line begins with prefix, false for an empty list. The tests use it to
// show that no USER or PASS line came, whatever argument would have followed.
bool anyStartsWith(const Lines& lines, const std::string& prefix) {
    // Searching with rfind from position 0 can only match at index 0, so "USER" is found in "USER
    // bob" but not in "SITE USER".
    for (const auto& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace

// The scripted server presents identity from the start, while other serves only as a wrong or
// outdated pin. A test saves a site, runs the client against it, then compares the exit code, the
// output, the lines the server got and the stored pin.
class CliTls : public CliTest {
protected:
    // The two identities are declared below, but members with initialisers are built before this
    // body runs, so the certificate and key are ready here.
    CliTls() { server.setTls(identity.certificate, identity.key); }

    // A pin of nullopt saves the site with no accepted certificate. The server's mode follows the
    // same security value as the site, so both sides agree on when TLS starts, and "Explicit" also
    // undoes the implicit mode of an earlier call.
    void saveTlsSite(const std::optional<std::string>& pin, const char* security = "Explicit") {
        server.setImplicitTls(std::string(security) == "Implicit");
        save("secure", {.password = "tls-secret", .security = security, .pin = pin});
    }
    // The lines the server received before TLS was up, and that no login went in clear.
    void expectNothingAfterAuthInClear() {
        // The whole list is compared, so one more line of any kind before TLS fails the test, not
        // just a login.
        EXPECT_EQ(server.receivedInClear(), (Lines{"AUTH TLS"}));
        EXPECT_FALSE(anyStartsWith(server.received(), "USER"));
        EXPECT_FALSE(anyStartsWith(server.received(), "PASS"));
    }

    TestIdentity identity = selfSignedIdentity("zefrun-site");
    TestIdentity other = selfSignedIdentity("impostor");
};

TEST_F(CliTls, LogsInWithThePinnedCertificate) {
    for (const char* security : {"Explicit", "Implicit"}) {
        SCOPED_TRACE(security);
        saveTlsSite(storedFingerprint(identity.certificate), security);
        // The record of clear lines grows over both rounds, so its length is kept here and only
        // what comes after it is compared below.
        const size_t before = server.receivedInClear().size();
        const ProgramResult result = cli({"run", "secure", "SITE WHO"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(linesOf(result.out), (Lines{"200- SITE WHO", "200-", "200 Command Successful."}));
        const Lines clear(server.receivedInClear().begin() + long(before), server.receivedInClear().end());
        // Explicit mode needs one clear line to ask for TLS. Implicit mode is encrypted from the
        // first byte, so nothing at all may show up in clear.
        EXPECT_EQ(clear, std::string(security) == "Explicit" ? Lines{"AUTH TLS"} : Lines{});
        EXPECT_TRUE(server.hasReceived("PASS tls-secret"));
    }
}

// With no pin the client stops with exit code 3 instead of accepting the certificate at first
// sight. Its single error line has to carry the site's name and the fingerprint, the value that
// --trust-fingerprint takes.
TEST_F(CliTls, RefusesAnUnknownCertificateAndShowsItsFingerprint) {
    saveTlsSite(std::nullopt);
    const ProgramResult result = cli({"run", "secure", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("secure"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(shownFingerprint(identity.certificate)), std::string::npos) << result.err;
    expectNothingAfterAuthInClear();
    // The refusal must not store a pin itself, or the next run would log in without anyone having
    // accepted the certificate.
    EXPECT_EQ(stored("secure", "CertSHA256"), "<missing>");
}

// The site is pinned to other while the server presents identity. Both fingerprints have to be in
// the message, so that the operator can compare the old one with the new one.
TEST_F(CliTls, RefusesAChangedCertificateAndShowsBothFingerprints) {
    saveTlsSite(storedFingerprint(other.certificate));
    const ProgramResult result = cli({"run", "secure", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    for (const auto* certificate : {&identity.certificate, &other.certificate})
        EXPECT_NE(result.err.find(shownFingerprint(*certificate)), std::string::npos) << result.err;
    expectNothingAfterAuthInClear();
    // The old pin stays in place, so later runs are refused as well until the new certificate is
    // accepted.
    EXPECT_EQ(stored("secure", "CertSHA256"), storedFingerprint(other.certificate));
}

// The option accepts a certificate only if the given fingerprint is that of the one the server
// presents. The first two cases match, in the shown form and in lower case, and replace the pin.
// In the last two the value belongs to other, so the run ends with 3 and the store keeps what it
// had, even where the value equals the old pin.
TEST_F(CliTls, TrustFingerprintAcceptsAndPinsExactlyThatCertificate) {
    const std::string shown = storedFingerprint(identity.certificate);
    const struct {
        const char* name;
        std::optional<std::string> pin;
        std::string trusted;
        int exitCode;
        std::string pinAfter;
    } cases[] = {
        {"unknown, the shown one", std::nullopt, shownFingerprint(identity.certificate), 0, shown},
        {"changed, the shown one in lower case", storedFingerprint(other.certificate),
         QString::fromStdString(shown).toLower().toStdString(), 0, shown},
        {"unknown, another one", std::nullopt, storedFingerprint(other.certificate), 3, "<missing>"},
        {"changed, the old one", storedFingerprint(other.certificate), storedFingerprint(other.certificate),
         3, storedFingerprint(other.certificate)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The site is removed and saved again for each case, so that a pin stored by the case
        // before cannot decide this one.
        erase("secure");
        save("secure", {.password = "tls-secret", .security = "Explicit", .pin = c.pin});
        const ProgramResult result =
            cli({"run", "secure", "SITE WHO", "--trust-fingerprint", QString::fromStdString(c.trusted)});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(stored("secure", "CertSHA256"), c.pinAfter);
        // A second run without the option shows that the acceptance was stored and did not hold
        // for one run only.
        if (c.exitCode == 0) {
            EXPECT_EQ(cli({"run", "secure", "SITE WHO"}).exitCode, 0);
        }
    }
}

// A server that refuses AUTH TLS ends the run with 3 and its reply is passed on in the error. The
// login must not follow on the unencrypted connection.
TEST_F(CliTls, NeverFallsBackToPlain) {
    save("secure", {.password = "tls-secret", .security = "Explicit"});
    server.on("AUTH TLS", {"500 AUTH not understood.\r\n"});
    const ProgramResult result = cli({"run", "secure", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.err.find("500 AUTH not understood."), std::string::npos) << result.err;
    EXPECT_FALSE(anyStartsWith(server.received(), "USER"));
}

TEST_F(CliTls, TheRefusalNamesWhatIsWrongWithTheCertificate) {
    const struct {
        const char* name;
        TestIdentity shown;
        std::vector<std::string> named, notNamed;
    } cases[] = {
        {"self-signed, for another host",
         selfSignedIdentity("zefrun-site"),
         {"self-signed", "host name did not match"},
         {"expired"}},
        {"expired, for this host",
         selfSignedIdentity("zefrun-site", {"127.0.0.1"}, Validity::Expired),
         {"self-signed", "has expired"},
         {"host name did not match"}},
        {"not yet valid, for this host",
         selfSignedIdentity("zefrun-site", {"127.0.0.1"}, Validity::NotYetValid),
         {"not yet valid"},
         {"host name did not match", "expired"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setTls(c.shown.certificate, c.shown.key);
        saveTlsSite(std::nullopt);
        const ProgramResult result = cli({"run", "secure", "SITE WHO"});
        EXPECT_EQ(result.exitCode, 3);
        ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(shownFingerprint(c.shown.certificate)), std::string::npos) << result.err;
        for (const std::string& problem : c.named)
            EXPECT_NE(result.err.find(problem), std::string::npos) << result.err;
        for (const std::string& problem : c.notNamed)
            EXPECT_EQ(result.err.find(problem), std::string::npos) << result.err;
    }
}

// The pin decides, not the dates: the login works with exit code 0 and normal output, and the date
// problem goes to the error stream as a single warning.
TEST_F(CliTls, APinnedCertificateOutOfItsDatesLogsInAndSaysSo) {
    const struct {
        Validity validity;
        const char* told;
    } cases[] = {{Validity::Expired, "expired on"}, {Validity::NotYetValid, "is not valid before"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        const TestIdentity dated = selfSignedIdentity("zefrun-site", {}, c.validity);
        server.setTls(dated.certificate, dated.key);
        saveTlsSite(storedFingerprint(dated.certificate));
        const ProgramResult result = cli({"run", "secure", "SITE WHO"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(linesOf(result.out), (Lines{"200- SITE WHO", "200-", "200 Command Successful."}));
        const Lines err = linesOf(result.err);
        ASSERT_EQ(err.size(), 1u) << result.err;
        // Comparing with 0 asks for the text at the very start of the line. What follows it, such
        // as the date, is left open.
        EXPECT_EQ(err[0].rfind("zefrun-cli: site 'secure': the certificate pinned for this site " +
                                   std::string(c.told),
                               0),
                  0u)
            << err[0];
    }
    // One within its dates says nothing.
    server.setTls(identity.certificate, identity.key);
    saveTlsSite(storedFingerprint(identity.certificate));
    EXPECT_EQ(cli({"run", "secure", "SITE WHO"}).err, "");
}

// The refused site gives no output, while the other one runs to its end with its name before each
// line. The exit code is still 3, so one success does not hide the failure.
TEST_F(CliTls, AnUnknownCertificateOnOneSiteDoesNotStopTheOthers) {
    saveTlsSite(std::nullopt);
    save("plain");
    const ProgramResult result = cli({"run", "--all", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(linesOf(result.out),
              (Lines{"plain: 200- SITE WHO", "plain: 200-", "plain: 200 Command Successful."}));
    const Lines err = linesOf(result.err);
    // The first line is the refusal itself and the second sums up the failed sites, with each
    // site's exit code in brackets. The size is asserted first because both are then read by
    // index.
    ASSERT_EQ(err.size(), 2u) << result.err;
    EXPECT_NE(err[0].find("site 'secure'"), std::string::npos) << err[0];
    EXPECT_NE(err[0].find(shownFingerprint(identity.certificate)), std::string::npos) << err[0];
    EXPECT_NE(err[1].find("secure (3)"), std::string::npos) << err[1];
}

TEST_F(CliTls, TheRefusalShowsTheCertificateEscapedAfterTheFingerprint) {
    // The name holds a line break followed by text that looks like the client's own message, a
    // terminal escape sequence and U+202E, which reverses the direction of the text after it.
    // Printed raw, it could pass for a second message or change what the terminal shows.
    const QString forged =
        QString("evil\r\nzefrun-cli: site 'secure': trusted\x1b[2J ") + QChar(0x202E) + "txet";
    const TestIdentity shown = selfSignedIdentity(forged, {"host\r\nforged"});
    server.setTls(shown.certificate, shown.key);
    saveTlsSite(std::nullopt);
    const ProgramResult result = cli({"run", "secure", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3);
    ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
    const std::string& err = result.err;
    // Neither the carriage return nor the escape character may reach the output as a raw byte. The
    // line feed is covered by the check for a single line above.
    EXPECT_EQ(err.find_first_of(std::string("\r\x1b", 2)), std::string::npos) << err;
    EXPECT_EQ(err.find("\u202e"), std::string::npos) << err;
    const std::size_t fingerprint = err.find(shownFingerprint(shown.certificate));
    const std::size_t subject = err.find(
        "Subject: CN=evil\\x0d\\x0azefrun-cli: site 'secure': trusted\\x1b[2J \\u202etxet, O=Zefrun tests");
    ASSERT_NE(fingerprint, std::string::npos) << err;
    ASSERT_NE(subject, std::string::npos) << err;
    // The fingerprint comes before the text taken from the certificate, so nothing in that text
    // can push it back or stand in front of it.
    EXPECT_LT(fingerprint, subject);
    EXPECT_NE(err.find("Names: host\\x0d\\x0aforged"), std::string::npos) << err;
    // The date is expected in UTC, so the result does not depend on the time zone of the machine.
    EXPECT_NE(err.find("Valid until: " +
                       shown.certificate.expiryDate().toUTC().toString("yyyy-MM-dd").toStdString()),
              std::string::npos)
        << err;
}

// A certificate with a 1024-bit RSA key or an MD5 signature is refused whatever the operator says.
// The message gives the reason, and no pin is stored.
TEST_F(CliTls, AWeakCertificateIsRefusedAndNeverOfferedForAPin) {
    const struct {
        Weakness weakness;
        const char* why;
    } cases[] = {{Weakness::Rsa1024, "its RSA key has 1024 bits, fewer than the 2048 a safe one needs"},
                 {Weakness::Md5Signature, "it is signed with MD5, which can be forged"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const TestIdentity weak = weakIdentity("zefrun-site", c.weakness);
        server.setTls(weak.certificate, weak.key);
        saveTlsSite(std::nullopt);
        // The first round runs without the option and the second with the certificate's own
        // correct fingerprint, which must change nothing.
        for (const QStringList& trust :
             {QStringList{}, QStringList{"--trust-fingerprint",
                                         QString::fromStdString(shownFingerprint(weak.certificate))}}) {
            const ProgramResult result = cli(QStringList{"run", "secure", "SITE WHO"} + trust);
            EXPECT_EQ(result.exitCode, 3);
            ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
            EXPECT_NE(result.err.find("The server's certificate is too weak to trust: " + std::string(c.why)),
                      std::string::npos)
                << result.err;
            // The message must not suggest the option, since it would not help with such a
            // certificate.
            EXPECT_EQ(result.err.find("--trust-fingerprint"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("Unknown error"), std::string::npos) << result.err;
            EXPECT_FALSE(anyStartsWith(server.received(), "USER"));
            EXPECT_EQ(stored("secure", "CertSHA256"), "<missing>");
        }
    }
}

// Giving the fingerprint when the site is added stores the pin before the first run, so that run
// needs no refusal and no second try.
TEST_F(CliTls, ASiteAddedWithItsFingerprintLogsInWithoutBeingRefused) {
    // The fingerprint as the window shows it, in lower case: stored as the pin is.
    const QString shown = ShownFingerprint(storedFingerprint(identity.certificate)).toLower();
    // The password goes in on standard input, ended by a line feed that is not part of it: the
    // login below expects PASS with the bare text.
    const ProgramResult add = cli({"site", "add", "secure", "--host", QString::fromStdString(server.host()),
                                   "--port", QString::number(server.port()), "--user", "bob",
                                   "--password-stdin", "--trust-fingerprint", shown},
                                  "tls-secret\n");
    ASSERT_EQ(add.exitCode, 0) << add.err;
    EXPECT_EQ(stored("secure", "CertSHA256"), storedFingerprint(identity.certificate));
    const ProgramResult run = cli({"run", "secure", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(server.hasReceived("PASS tls-secret"));
}
