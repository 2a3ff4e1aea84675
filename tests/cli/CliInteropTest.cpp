// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli against Debian's FTP server, pyftpdlib on 127.0.0.1 (bench/site_server.py):
// the saved site listed, commands from arguments and standard input, a failing command,
// a wrong password, a time-out, JSON, an FTPS site with its pin, and sites saved with
// site add run at once, plain and FTPS.
#include "CliFixture.h"
#include "PyftpdlibServer.h"
#include "TestCertificates.h"
#include "WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs the command-line program as a child process against pyftpdlib servers and compares exit
// code, standard output and standard error. Each test fills a temporary store first, through the
// fixture's save() or the program's own site add, because the program finds a server only by its
// saved site. The servers are told to answer with two numbered lines, and siteReply() spells out
// that reply, so the two must agree. The TLS tests also follow the certificate pin from one run to
// the next through the store.
Lines siteReply(const std::string& word) {
    return {"200- " + word + " line 1", "200- " + word + " line 2", "200-", "200 Command Successful."};
}

// A parse error is recorded and an empty object returned, so the caller's field checks then fail
// as well instead of crashing.
QJsonObject objectOf(const std::string& line) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    return document.object();
}

} // namespace

class CliInterop : public CliTest {
protected:
    void saveSite(const std::string& password = "secret") {
        // Port 0 must not get through: save() would take it as the scripted server's port and the
        // test would talk to the wrong server.
        ASSERT_GT(ftpd.port(), 0) << "bench/site_server.py did not start (python3-pyftpdlib missing?)";
        // save() leaves out absent fields, so the section is emptied before it is filled again.
        erase("debian");
        save("debian", {.port = ftpd.port(), .password = password, .security = "None"});
    }

    // The line count must match siteReply(). The extra argument makes SITE HANG the command that
    // the time-out case waits on in vain.
    PyftpdlibServer ftpd{{.lines = 2, .extra = {"--hang", "HANG"}}};
};

TEST_F(CliInterop, ListsTheSiteAndRunsCommandsFromArgumentsAndStandardInput) {
    saveSite();
    const ProgramResult list = cli({"list", "--json"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    const QJsonArray sites = QJsonDocument::fromJson(QByteArray::fromStdString(list.out)).array();
    ASSERT_EQ(sites.size(), 1) << list.out;
    EXPECT_EQ(sites[0].toObject()["port"].toInt(), ftpd.port());

    const ProgramResult one = cli({"run", "debian", "SITE WHO"});
    EXPECT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(linesOf(one.out), siteReply("WHO"));

    // The dash is replaced in its place by the commands from standard input, so USERS and IDLERS
    // run between WHO and NUKES. The comment and the empty line send nothing, and the leading
    // spaces are dropped.
    const ProgramResult several =
        cli({"run", "debian", "SITE WHO", "-", "SITE NUKES"}, "# weekly\n\nSITE USERS\n  SITE IDLERS\n");
    EXPECT_EQ(several.exitCode, 0) << several.err;
    EXPECT_EQ(linesOf(several.out),
              concat({siteReply("WHO"), siteReply("USERS"), siteReply("IDLERS"), siteReply("NUKES")}));
    EXPECT_EQ(several.err, "");
}

TEST_F(CliInterop, JsonGivesEachCommandWithItsCodeAndLines) {
    saveSite();
    const ProgramResult result = cli({"run", "--json", "--keep-going", "debian", "SITE WHO", "CWD /missing"});
    // Going on after a refused command does not hide it: the exit code is still 1.
    EXPECT_EQ(result.exitCode, 1) << result.err;
    // The output is one JSON object to a line, not one document, so each line is parsed by itself.
    const Lines lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 2u) << result.out;
    const QJsonObject who = objectOf(lines[0]);
    EXPECT_EQ(who["command"].toString(), "SITE WHO");
    EXPECT_EQ(who["code"].toInt(), 200);
    EXPECT_EQ(who["lines"].toVariant().toStringList(),
              (QStringList{"200- WHO line 1", "200- WHO line 2", "200-", "200 Command Successful."}));
    const QJsonObject cwd = objectOf(lines[1]);
    EXPECT_EQ(cwd["command"].toString(), "CWD /missing");
    EXPECT_EQ(cwd["code"].toInt(), 550);
    EXPECT_EQ(cwd["lines"].toArray().size(), 1);
}

TEST_F(CliInterop, FailuresEndWithTheirCodesAndOneLineNamingTheSite) {
    // Exit code 1 stands for a command the server refused, 3 for a login or connection that
    // failed. The two flags show where the run stopped: --keep-going differs from the first case
    // only in that USERS is answered, and the time-out keeps the WHO reply already printed.
    const struct {
        const char* name;
        std::string password;
        QStringList args;
        int exitCode;
        const char* told;
        bool whoAnswered;   // the command before the failing one
        bool usersAnswered; // the command after it
    } cases[] = {
        {"failing command",
         "secret",
         {"SITE WHO", "CWD /missing", "SITE USERS"},
         1,
         "CWD /missing",
         true,
         false},
        {"--keep-going",
         "secret",
         {"--keep-going", "SITE WHO", "CWD /missing", "SITE USERS"},
         1,
         "CWD /missing",
         true,
         true},
        {"wrong password", "not-the-password", {"SITE WHO"}, 3, "530", false, false},
        {"time-out",
         "secret",
         {"--timeout", "1", "SITE WHO", "SITE HANG", "SITE USERS"},
         3,
         "SITE HANG",
         true,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved anew for each case, since the wrong password is part of the saved site and not an
        // argument.
        saveSite(c.password);
        const ProgramResult result = cli(QStringList{"run", "debian"} + c.args);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find("site 'debian'"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("WHO line 1") != std::string::npos, c.whoAnswered) << result.out;
        EXPECT_EQ(result.out.find("USERS line 1") != std::string::npos, c.usersAnswered) << result.out;
    }
}

class CliInteropTls : public CliTest {
protected:
    // Must stay declared before the server, which is built from it: members are initialized in the
    // order of their declaration.
    TestIdentity identity = selfSignedIdentity("zefrun-site");
    // No server presents this certificate; its fingerprint serves as a pin that cannot match.
    TestIdentity other = selfSignedIdentity("impostor");
    PyftpdlibServer ftpds{{.lines = 2, .tls = identity}};

    void saveTlsSite(std::optional<std::string> pin) {
        ASSERT_GT(ftpds.port(), 0) << "pyftpdlib's FTPS server did not start";
        erase("debian");
        save("debian", {.port = ftpds.port(), .security = "Explicit", .pin = pin});
    }
};

TEST_F(CliInteropTls, PinnedChangedAndTrustedCertificates) {
    // What the server records for one successful run after AUTH: the first word tells whether a
    // command came over TLS, and TLS SITE is the single SITE WHO.
    const Lines tlsLogin = {"TLS PBSZ", "TLS PROT", "TLS USER", "TLS PASS", "TLS SITE", "TLS QUIT"};

    // A changed certificate: both fingerprints told, nothing after AUTH sent at all.
    saveTlsSite(storedFingerprint(other.certificate));
    const ProgramResult changed = cli({"run", "debian", "SITE WHO"});
    EXPECT_EQ(changed.exitCode, 3);
    ASSERT_EQ(linesOf(changed.err).size(), 1u) << changed.err;
    EXPECT_NE(changed.err.find(shownFingerprint(identity.certificate)), std::string::npos) << changed.err;
    EXPECT_NE(changed.err.find(shownFingerprint(other.certificate)), std::string::npos) << changed.err;
    EXPECT_EQ(changed.out, "");
    // A refused certificate must leave the saved pin as it was.
    EXPECT_EQ(stored("debian", "CertSHA256"), storedFingerprint(other.certificate));

    // --trust-fingerprint: accepted and pinned as the window pins it.
    const ProgramResult trusted = cli({"run", "debian", "SITE WHO", "--trust-fingerprint",
                                       QString::fromStdString(storedFingerprint(identity.certificate))});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
    EXPECT_EQ(linesOf(trusted.out), siteReply("WHO"));
    // The flag replaces the old pin in the store instead of only letting this run through; the
    // next run depends on that, as it has no flag.
    EXPECT_EQ(stored("debian", "CertSHA256"), storedFingerprint(identity.certificate));

    // The pin alone from now on.
    const ProgramResult pinned = cli({"run", "debian", "SITE WHO"});
    EXPECT_EQ(pinned.exitCode, 0) << pinned.err;
    EXPECT_EQ(linesOf(pinned.out), siteReply("WHO"));

    // The refused connection sent AUTH TLS and nothing else, before the two logins.
    ASSERT_TRUE(waitUntil([&] { return ftpds.commands().size() >= 15; }));
    EXPECT_EQ(ftpds.commands(), concat({{"CLEAR AUTH"}, {"CLEAR AUTH"}, tlsLogin, {"CLEAR AUTH"}, tlsLogin}));
}

TEST(CliInteropManySites, SitesSavedWithSiteAddRunAtOncePlainAndTls) {
    TempStore temp;
    const TestIdentity identity = selfSignedIdentity("zefrun-site");
    PyftpdlibServer plain({.lines = 2});
    PyftpdlibServer secure({.lines = 2, .tls = identity});
    ASSERT_GT(plain.port(), 0) << "bench/site_server.py did not start (python3-pyftpdlib missing?)";
    ASSERT_GT(secure.port(), 0) << "pyftpdlib's FTPS server did not start";
    const auto cli = [](const QStringList& args, const QByteArray& input = {}) {
        return runProgram(ZEFRUN_CLI_BINARY, args, input);
    };
    const struct {
        const char* name;
        int port;
        const char* security;
    } sites[] = {{"plain", plain.port(), "none"}, {"secure", secure.port(), "explicit"}};
    for (const auto& s : sites) {
        // The program itself writes the site here, unlike save() in the fixture, so the runs below
        // also show that it can read back its own enciphered password. The password arrives as a
        // line on standard input.
        const ProgramResult added =
            cli({"site", "add", s.name, "--host", "127.0.0.1", "--port", QString::number(s.port), "--user",
                 "bob", "--security", s.security, "--password-stdin"},
                "secret\n");
        ASSERT_EQ(added.exitCode, 0) << added.err;
    }
    const auto prefixed = [](const std::string& site) {
        Lines lines;
        for (const std::string& line : siteReply("WHO"))
            lines.push_back(site + ": " + line);
        return lines;
    };
    // Two sites answer in the same run and their lines may mix, so each site's lines are picked
    // out by prefix and only their order within the site is compared.
    const auto linesOfSite = [](const Lines& all, const std::string& site) {
        Lines mine;
        for (const std::string& line : all)
            if (line.rfind(site + ": ", 0) == 0) mine.push_back(line);
        return mine;
    };

    // The unknown certificate stops its own site only.
    const ProgramResult first = cli({"run", "--all", "SITE WHO"});
    // One failed site decides the exit code even though the other was answered in full.
    EXPECT_EQ(first.exitCode, 3);
    EXPECT_EQ(linesOf(first.out), prefixed("plain"));
    EXPECT_NE(first.err.find(shownFingerprint(identity.certificate)), std::string::npos) << first.err;

    // The fingerprint is passed in the form shown to the user, while the pin test above passes the
    // stored form; the option takes both.
    const ProgramResult trusted = cli({"run", "--all", "SITE WHO", "--trust-fingerprint",
                                       QString::fromStdString(shownFingerprint(identity.certificate))});
    EXPECT_EQ(trusted.exitCode, 0) << trusted.err;
    EXPECT_EQ(trusted.err, "");
    for (const char* site : {"plain", "secure"})
        EXPECT_EQ(linesOfSite(linesOf(trusted.out), site), prefixed(site)) << trusted.out;
}
