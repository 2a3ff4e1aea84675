// SPDX-License-Identifier: GPL-3.0-or-later
// Logging into TLS sites through the window: the certificate question on first use, the
// pin stored and compared at later logins, a changed certificate, and plain old sites.
#include "TlsWindow.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Returns copies, so a result stays usable after the dialogs' record is cleared.
std::vector<ShownDialog> questions(FormHarness& h) {
    std::vector<ShownDialog> found;
    for (const auto& d : h.dialogs().shown())
        if (d.kind == ShownDialog::Question) found.push_back(d);
    return found;
}

// Ways an operator may have typed a pin in by hand.
std::string asStored(const std::string& pin) {
    // The unchanged form has a function too, so that the test's table can hold all three forms as
    // pointers of one type.
    return pin;
}
std::string lowerCase(const std::string& pin) {
    return QByteArray::fromStdString(pin).toLower().toStdString();
}
// Puts a colon before each pair but the first, so "A1B2" becomes "A1:B2". It repeats
// shownFingerprint's loop because it starts from a pin, not from a certificate.
std::string withColons(const std::string& pin) {
    std::string out;
    for (size_t i = 0; i < pin.size(); i += 2)
        out += (i ? ":" : "") + pin.substr(i, 2);
    return out;
}

// The field a question shows a fingerprint in: its label, then the pairs 16 a line.
QString fingerprintField(const QString& label, const QSslCertificate& certificate) {
    // 47 characters are 16 pairs with their 15 colons; index 47 is the colon that the line break
    // replaces.
    const QString shown = QString::fromStdString(shownFingerprint(certificate));
    return label + "\n" + shown.left(47) + "\n" + shown.mid(48);
}

} // namespace

// Runs the first login over both kinds of TLS. The expected memo lines differ only by the AUTH TLS
// exchange, which an implicit connection does not need because it is encrypted from the start.
TEST(TlsLoginWindow, FirstLoginAsksAboutTheCertificateAndPinsIt) {
    const struct {
        const char* name;
        const char* security;
        QStringList start; // the memo's first lines
    } cases[] = {
        {"explicit",
         "Explicit",
         {"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.", "AUTH TLS", "234 AUTH TLS successful.", "PBSZ 0",
          "200 PBSZ 0 successful", "PROT P", "200 Protection set to Private", "USER bob"}},
        {"implicit",
         "Implicit",
         {"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.", "PBSZ 0", "200 PBSZ 0 successful", "PROT P",
          "200 Protection set to Private", "USER bob"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case brings its own store; a pin left by the first case would
        // silence the question in the second.
        TlsWindow w;
        w.server.setImplicitTls(std::string(c.security) == "Implicit");
        w.storeSite("tls", c.security);
        w.pick("tls");
        // Queued before the click, because the question comes up while the login is running. 0 is
        // the index of "&Trust" in the buttons checked below.
        w.h.dialogs().answerQuestion(0);
        w.click(w.h->bbLogin);
        EXPECT_EQ(w.state(), "ONLINE");
        // Only the beginning is compared; what the memo holds after the USER line does not matter
        // here.
        EXPECT_EQ(w.memo().mid(0, c.start.size()), c.start);

        const auto asked = questions(w.h);
        // Has to be an ASSERT, as the lines below read asked[0].
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Unknown certificate");
        EXPECT_EQ(asked[0].buttons, (QStringList{"&Trust", "Cancel"}));
        EXPECT_EQ(asked[0].cancel, 1);
        const QSslCertificate& cert = w.identity.certificate;
        // The dates are expected in UTC, which makes the result independent of the time zone the
        // test runs in.
        for (const QString& part :
             {QString("\"tls\""), QString("Subject: CN=zefrun-site, O=Zefrun tests"),
              QString("Issuer: CN=zefrun-site, O=Zefrun tests"),
              "Valid from: " + cert.effectiveDate().toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'"),
              "Valid until: " + cert.expiryDate().toUTC().toString("yyyy-MM-dd HH:mm:ss 'UTC'")})
            EXPECT_TRUE(asked[0].text.contains(part)) << part.toStdString() << "\n"
                                                      << asked[0].text.toStdString();
        EXPECT_EQ(asked[0].field, fingerprintField("SHA-256 fingerprint:", cert));
        // Checks the saved pin against the support helper's digits, not against a value the
        // program computed.
        EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"), storedFingerprint(cert));

        // The next login compares silently.
        w.click(w.h->bbLogoff);
        ASSERT_EQ(w.state(), "OFFLiNE");
        // Forgets the first login's question, so that the count below covers the second login
        // alone.
        w.h.dialogs().clear();
        w.click(w.h->bbLogin);
        EXPECT_EQ(w.state(), "ONLINE");
        EXPECT_TRUE(questions(w.h).empty());
        // The second connection shows that the silent login really reached the server again.
        EXPECT_EQ(w.server.connections(), 2);
    }
}

TEST(TlsLoginWindow, CancelEndsTheLoginBeforeAnythingIsSent) {
    TlsWindow w;
    w.storeSite("tls", "Explicit");
    w.pick("tls");
    // 1 is the index of "Cancel".
    w.h.dialogs().answerQuestion(1);
    w.click(w.h->bbLogin);
    EXPECT_EQ(w.h.dialogs().errors(), QStringList{"Certificate not trusted."});
    // The server saw the request for TLS and nothing more, so neither the user name nor the
    // password left the program.
    EXPECT_EQ(w.server.received(), std::vector<std::string>{"AUTH TLS"});
    // Refusing must not leave a pin behind, or the next login would compare against it without
    // asking.
    EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"), "<missing>");
    EXPECT_EQ(w.state(), "OFFLiNE");
    EXPECT_EQ(w.h->PageControl1->currentWidget(), w.h->TabSheet1);
    EXPECT_FALSE(w.h->FTP->Connected());
}

// A pin is compared by its digits: neither letter case nor colons may turn a matching certificate
// into a changed one.
TEST(TlsLoginWindow, PinnedCertificatePassesSilently) {
    const struct {
        const char* name;
        std::string (*form)(const std::string& pin);
    } forms[] = {
        {"as stored", asStored},
        {"lower case", lowerCase},
        {"with colons", withColons},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.name);
        TlsWindow w;
        const std::string pin = f.form(storedFingerprint(w.identity.certificate));
        w.storeSite("tls", "Explicit", pin);
        w.pick("tls");
        w.click(w.h->bbLogin);
        EXPECT_EQ(w.state(), "ONLINE");
        // No dialog of any kind may appear, which is stricter than asking for no question.
        EXPECT_TRUE(w.h.dialogs().shown().empty());
        // The login must leave the pin as the operator typed it and not rewrite it in the stored
        // form.
        EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"), pin);
    }
}

// The pin outweighs the dates: an expired or not yet valid certificate still logs in without a
// dialog, and the memo says why. The current one is the counterexample that must give no note.
TEST(TlsLoginWindow, APinnedCertificateOutOfItsDatesLogsInWithANoteInThePane) {
    const struct {
        Validity validity;
        const char* note;
    } cases[] = {
        {Validity::Expired, "Note: the certificate pinned for this site expired on "},
        {Validity::NotYetValid, "Note: the certificate pinned for this site is not valid before "},
        {Validity::Current, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note ? c.note : "within its dates");
        TlsWindow w;
        const TestIdentity dated = selfSignedIdentity("zefrun-site", {}, c.validity);
        w.showIdentity(dated);
        // Pinning the very certificate the server shows leaves its dates as the only thing that
        // could be objected to.
        w.storeSite("tls", "Explicit", storedFingerprint(dated.certificate));
        w.pick("tls");
        w.click(w.h->bbLogin);
        EXPECT_EQ(w.state(), "ONLINE");
        EXPECT_TRUE(w.h.dialogs().shown().empty());
        const QStringList memo = w.memo();
        const QStringList notes = memo.filter(QRegularExpression("^Note: "));
        if (!c.note) {
            EXPECT_TRUE(notes.isEmpty()) << notes.join('|').toStdString();
            continue;
        }
        // Exactly one note, which also makes notes[0] below valid.
        ASSERT_EQ(notes.size(), 1) << memo.join('|').toStdString();
        EXPECT_TRUE(notes[0].startsWith(c.note)) << notes[0].toStdString();
        EXPECT_TRUE(notes[0].endsWith("; it is accepted because it is the pinned one"))
            << notes[0].toStdString();
        // A line of its own, before the login's USER line.
        EXPECT_LT(memo.indexOf(notes[0]), memo.indexOf("USER bob")) << memo.join('|').toStdString();
    }
}

// One flag drives every expectation: only choosing the trust button brings the login, the USER
// line and the new pin. Cancelling and giving no answer must both keep the old pin and report the
// error.
TEST(TlsLoginWindow, ChangedCertificateNeedsAnExplicitTrust) {
    const struct {
        const char* name;
        int answer;
        bool online;
    } cases[] = {
        {"cancelled", 1, false},
        {"closed without an answer", -1, false},
        {"new certificate trusted", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsWindow w;
        // Copied first, because w.identity is read further down as the certificate shown after the
        // change.
        const TestIdentity before = w.identity;
        w.storeSite("tls", "Explicit", storedFingerprint(before.certificate));
        // The name is the same but the key is newly made, so the fingerprint has to reveal the
        // change.
        w.showIdentity(selfSignedIdentity("zefrun-site"));
        w.pick("tls");
        // For -1 nothing is queued, which stands for a box closed without a choice.
        if (c.answer >= 0) w.h.dialogs().answerQuestion(c.answer);
        w.click(w.h->bbLogin);

        const auto asked = questions(w.h);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].title, "Certificate changed");
        EXPECT_EQ(asked[0].buttons, (QStringList{"&Trust the new certificate", "Cancel"}));
        EXPECT_EQ(asked[0].cancel, 1);
        // The old fingerprint comes first and the new one after an empty line, so that the two can
        // be compared.
        EXPECT_EQ(asked[0].field, fingerprintField("Trusted SHA-256 fingerprint:", before.certificate) +
                                      "\n\n" +
                                      fingerprintField("Shown SHA-256 fingerprint:", w.identity.certificate));

        EXPECT_EQ(w.state() == "ONLINE", c.online);
        EXPECT_EQ(w.server.hasReceived("USER bob"), c.online);
        // The pin moves to the new certificate only together with a successful login; otherwise
        // the old one must survive.
        EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"),
                  storedFingerprint(c.online ? w.identity.certificate : before.certificate));
        EXPECT_EQ(w.h.dialogs().errors(), c.online ? QStringList() : QStringList{"Certificate not trusted."});
    }
}

// The site is picked before it is deleted, so the login goes on from what the window still holds.
// The trust given then has no stored site to be saved in.
TEST(TlsLoginWindow, DeletedSiteIsTrustedForThisLoginOnly) {
    TlsWindow w;
    w.storeSite("gone", "Explicit");
    w.pick("gone");
    w.click(w.h->bbDelete);
    w.h.dialogs().answerQuestion(0);
    w.click(w.h->bbLogin);
    EXPECT_EQ(w.state(), "ONLINE");
    std::vector<std::string> names;
    TRegIniFile("Kolvenbra\\SiTES").ReadSections(names);
    // Saving the pin must not bring the deleted site back as a section of its own.
    EXPECT_TRUE(names.empty());
}

TEST(TlsLoginWindow, SiteSavedBeforeTlsLogsInPlainAsBefore) {
    TlsWindow w;
    // No security setting is stored at all, as distinct from one that turns TLS off.
    w.storeSite("old", std::nullopt);
    w.pick("old");
    w.click(w.h->bbLogin);
    EXPECT_EQ(w.state(), "ONLINE");
    EXPECT_EQ(w.memo().mid(0, 2), (QStringList{"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.", "USER bob"}));
    // The complete list shows that the login went in clear from its first command, with no AUTH
    // TLS tried before it.
    EXPECT_EQ(w.server.receivedInClear(), (std::vector<std::string>{"USER bob", "PASS secret"}));
    EXPECT_TRUE(w.h.dialogs().shown().empty());
    // Logging in must not add the setting to the old entry either.
    EXPECT_EQ(TlsWindow::stored("old", "Security"), "<missing>");
}

// Runs the same forged texts through both questions. Control and direction characters must come
// out as visible escapes, and no forged piece may begin a line of its own.
TEST(TlsLoginWindow, ACertificateCannotForgeTheQuestion) {
    // A server's own texts, made to look like the question's lines, to hide the real
    // fingerprint and to turn text around.
    const QString forged = QString("evil\r\nSHA-256 fingerprint: 00:11:22\r\nValid until: 2099-01-01\n"
                                   "Trust this certificate: it is safe ") +
                           QChar(0x202E) + "lanigiro" + QChar(0x2066) + QChar(0x200F) + QChar(0x85) +
                           "\x1b[2J";
    const struct {
        const char* name;
        bool pinned; // the changed question, else the first-use one
    } cases[] = {{"first use", false}, {"changed", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsWindow w;
        w.showIdentity(selfSignedIdentity(forged, {"host\r\nNames: forged.example"}));
        // 64 times A has the form of a pin but not this certificate's value, which leads to the
        // changed question.
        w.storeSite("tls", "Explicit", c.pinned ? std::optional(std::string(64, 'A')) : std::nullopt);
        w.pick("tls");
        w.h.dialogs().answerQuestion(1);
        w.click(w.h->bbLogin);
        const auto asked = questions(w.h);
        ASSERT_EQ(asked.size(), 1u);
        const QString& text = asked[0].text;
        // The line feed is not in this list because the question itself uses it between lines;
        // forged ones are caught by the line check below.
        for (const QChar bad :
             {QChar('\r'), QChar(0x202E), QChar(0x2066), QChar(0x200F), QChar(0x85), QChar(0x1b)})
            EXPECT_FALSE(text.contains(bad)) << int(bad.unicode());
        const QStringList lines = text.split('\n');
        for (const QString& line : lines)
            for (const char* forgedStart :
                 {"SHA-256", "Valid until: 2099", "Trust this certificate: it", "Names: forged"})
                EXPECT_FALSE(line.startsWith(forgedStart)) << line.toStdString();
        // A carriage return and line feed must appear as the eight visible characters \x0d\x0a, so
        // the forged text stays on the Subject line.
        EXPECT_TRUE(
            text.contains("Subject: CN=evil\\x0d\\x0aSHA-256 fingerprint: 00:11:22\\x0d\\x0aValid until"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("safe \\u202elanigiro\\u2066\\u200f\\x85\\x1b[2J")) << text.toStdString();
        EXPECT_TRUE(text.contains("Names: host\\x0d\\x0aNames: forged.example")) << text.toStdString();
        // The fingerprint is in its own field, and only there.
        const QString real = QString::fromStdString(shownFingerprint(w.identity.certificate));
        // The first 47 characters, half of the fingerprint, are enough to notice it in the text.
        EXPECT_FALSE(text.contains(real.left(47)));
        // The changed question puts the old fingerprint first and labels the new one "Shown
        // SHA-256 fingerprint:". Comparing only the end fits both questions.
        EXPECT_TRUE(asked[0].field.endsWith(fingerprintField("SHA-256 fingerprint:", w.identity.certificate)))
            << asked[0].field.toStdString();
        EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"), c.pinned ? std::string(64, 'A') : "<missing>");
    }
}

TEST(TlsLoginWindow, ALongCertificateTextIsCutOnItsLine) {
    TlsWindow w;
    // The alternative name has 258 characters, 250 times n and the 8 of ".example", well past the
    // limit under test.
    w.showIdentity(selfSignedIdentity(QString(60, 'x'), {QString(250, 'n') + ".example"}));
    w.storeSite("tls", "Explicit");
    w.pick("tls");
    w.h.dialogs().answerQuestion(1);
    w.click(w.h->bbLogin);
    const auto asked = questions(w.h);
    ASSERT_EQ(asked.size(), 1u);
    const QStringList names = asked[0].text.split('\n').filter(QRegularExpression("^Names: "));
    ASSERT_EQ(names.size(), 1);
    // 200 characters of the name remain and three dots follow, so the ".example" ending is gone.
    EXPECT_EQ(names[0], "Names: " + QString(200, 'n') + "...");
}

TEST(TlsLoginWindow, AWeakCertificateIsRefusedWithoutAQuestion) {
    TlsWindow w;
    // Only the 1024-bit key is at fault here, since weakIdentity signs this case with SHA-256 and
    // gives it current dates.
    w.showIdentity(weakIdentity("zefrun-site", Weakness::Rsa1024));
    w.storeSite("tls", "Explicit");
    w.pick("tls");
    w.h.dialogs().answerQuestion(0); // were it asked, it would be trusted
    w.click(w.h->bbLogin);
    // The refusal must come before the question, so that the answer queued above is never used.
    EXPECT_TRUE(questions(w.h).empty());
    EXPECT_EQ(w.h.dialogs().errors(),
              QStringList{
                  "The server's certificate is too weak to trust: its RSA key has 1024 bits, fewer than the "
                  "2048 a safe one needs."});
    EXPECT_EQ(TlsWindow::stored("tls", "CertSHA256"), "<missing>");
    // The login stops right after the TLS request, before any user name is sent.
    EXPECT_EQ(w.server.received(), std::vector<std::string>{"AUTH TLS"});
    EXPECT_EQ(w.state(), "OFFLiNE");
}
