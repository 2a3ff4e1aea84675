// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli site add|set|remove|show: the values written, the window's checks and their
// texts, the password never on the command line, and nothing written when refused.
#include "CliFixture.h"
#include "TerminalRun.h"
#include "cipher/Diamond.h"
#include "core/key/ProfileKey.h"
#include "platform/registry/RegIniFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs the site commands and compares their exit code and printed text with what the sites key
// holds afterwards. A test seeds the key with save() or add(), runs one command through cli() or
// runOnTerminal(), then reads the key back by itself, so a value counts as written only when it is
// found in the store. Refusals are checked the other way round: a snapshot from everything() must
// be the same before and after. Passwords are compared after deciphering, except where the stored
// form itself has to stay as it was.
const char* const kSitesPath = "Kolvenbra\\SiTES";

// Names come back in the store's order, which the add test compares as a list. For a removed site
// the list has to be empty.
std::vector<std::string> valueNames(const std::string& site) {
    return TRegIniFile(kSitesPath).ReadSectionNames(site);
}

// The cipher is keyed with the profile's key on each call, so a match also shows that the program
// enciphered with that same key. The view is copied into a string within the one expression, so
// the result does not point into the deciphered buffer.
std::string deciphered(const std::string& stored) {
    TDiamond cipher;
    cipher.SetKey(ReadProfileCipherKey());
    return std::string(cipher.DecipherString(stored).view());
}

// Tests compare this as a whole list, so an extra entry, such as a second one differing only in
// case, fails them.
std::vector<std::string> savedSites() {
    std::vector<std::string> names;
    TRegIniFile sites(kSitesPath);
    sites.ReadSections(names);
    return names;
}

} // namespace

class CliSite : public CliTest {
protected:
    // Appends --password-stdin, so the password travels on standard input. Tests of the prompt, or
    // of a missing option, have to call cli() or runOnTerminal() themselves.
    ProgramResult add(const QStringList& args, const QByteArray& password = "pw\n") {
        return cli(QStringList{"site", "add"} + args + QStringList{"--password-stdin"}, password);
    }
    // Every value of the sites key, for "nothing changed" checks.
    static std::map<std::string, std::string> everything() {
        // Keys join site and value, as in "alpha\Port" for 2121. A site name cannot hold a
        // backslash, so two sites cannot share a key.
        std::map<std::string, std::string> all;
        for (const auto& site : savedSites())
            for (const auto& value : valueNames(site))
                all[site + "\\" + value] = stored(site, value);
        return all;
    }
};

TEST_F(CliSite, AddWritesTheWindowsValuesInTheirOrder) {
    const ProgramResult result = add(
        {"alpha", "--host", "ftp.example.org", "--port", "2121", "--user", "bob", "--security", "implicit"},
        "s3cr3t\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Success is silent on both streams, so one joined comparison covers them.
    EXPECT_EQ(result.out + result.err, "");
    // The full list also shows that no CertSHA256 is written when no fingerprint was given.
    EXPECT_EQ(valueNames("alpha"), (Lines{"HostName", "Port", "LogIn", "PassWord", "Security"}));
    EXPECT_EQ(stored("alpha", "HostName"), "ftp.example.org");
    EXPECT_EQ(stored("alpha", "Port"), "2121");
    EXPECT_EQ(stored("alpha", "LogIn"), "bob");
    // The stored text is 32 characters for a password of six, so its size is checked apart from
    // what it deciphers to.
    EXPECT_EQ(stored("alpha", "PassWord").size(), 32u);
    EXPECT_EQ(deciphered(stored("alpha", "PassWord")), "s3cr3t");
    // The option is typed in lower case but stored with the capital.
    EXPECT_EQ(stored("alpha", "Security"), "Implicit");

    // The defaults are what the window's fields hold for a new site.
    ASSERT_EQ(add({"beta", "--host", "h", "--user", "u"}, "pw\r\nignored\n").exitCode, 0);
    EXPECT_EQ(stored("beta", "Port"), "21");
    EXPECT_EQ(stored("beta", "Security"), "Explicit");
    // Only the first line of the input is the password, and its line end is dropped whether it is
    // LF or CR LF: "pw\r\nignored\n" gives "pw".
    EXPECT_EQ(deciphered(stored("beta", "PassWord")), "pw");
}

TEST_F(CliSite, AddLogsInWithWhatItSaved) {
    // The default security is Explicit, and this test gives the server no certificate, so "none"
    // has to be asked for.
    ASSERT_EQ(add({"gamma", "--host", server.host().c_str(), "--port", QString::number(server.port()),
                   "--user", "carol", "--security", "none"},
                  "j\xc3\xb6rg\n")
                  .exitCode,
              0);
    const ProgramResult result = cli({"run", "gamma", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(server.hasReceived("USER carol"));
    // The password was typed as UTF-8, c3 b6 for the o with umlaut, and must reach the server as
    // the single byte f6. This covers the whole way from add through the store to the login.
    EXPECT_TRUE(server.hasReceived("PASS j\xf6rg"));
}

TEST_F(CliSite, RefusalsSayWhyInOneLineAndWriteNothing) {
    // Saved with a capital while the cases say "taken", so they also show that names match without
    // regard to case.
    save("Taken");
    const struct {
        QStringList args;
        // Empty where the arguments or the saved sites are reason enough to refuse. The case
        // without --password-stdin does pipe "pw", to show that piped input is not taken as a
        // password unasked.
        QByteArray input;
        // A part of the message, searched for in standard error; the rest of the line is free to
        // change.
        const char* told;
    } cases[] = {
        {{"site", "add", "", "--host", "h", "--user", "u", "--password-stdin"},
         "pw\n",
         "Duh! Enter a SiteName first..."},
        {{"site", "add", "a\\b", "--host", "h", "--user", "u", "--password-stdin"},
         "pw\n",
         "Duh! A SiteName cannot contain a backslash..."},
        {{"site", "add", "new", "--user", "u", "--password-stdin"},
         "pw\n",
         "Duh! Enter a HostName or IP Address first..."},
        {{"site", "add", "new", "--host", "h", "--password-stdin"},
         "pw\n",
         "Duh! Enter a Login Name first..."},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--port", "", "--password-stdin"},
         "pw\n",
         "Duh! Enter the Port first..."},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--password-stdin"},
         "\n",
         "Duh! Enter the password first..."},
        {{"site", "add", "new", "--host", "h\u4e00", "--user", "u", "--password-stdin"},
         "pw\n",
         "Duh! The HostName holds a character that cannot be saved..."},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--password-stdin"},
         "\xe4\xb8\x80\n",
         "Duh! The password holds a character that cannot be saved..."},
        {{"site", "add", "taken", "--host", "h", "--user", "u", "--password-stdin"}, "pw\n", "saved already"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--password", "pw"},
         {},
         "--password is refused"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--password=pw"}, {}, "--password is refused"},
        {{"site", "add", "new", "--host", "h", "--user", "u"},
         "pw\n",
         "no terminal to ask the password on; give --password-stdin"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--port", "21x"}, {}, "--port"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--port", "1234567"}, {}, "--port"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--port", "0"},
         {},
         "--port needs a port from 1 to 65535"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--port", "65536"},
         {},
         "from 1 to 65535, not '65536'"},
        {{"site", "set", "taken", "--port", "99999"}, {}, "--port needs a port from 1 to 65535"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--trust-fingerprint", "AB:CD"},
         {},
         "64 hexadecimal"},
        {{"site", "set", "taken", "--trust-fingerprint", std::string(64, 'A').c_str()},
         {},
         "--trust-fingerprint"},
        {{"site", "add", "new", "--host", "h", "--user", "elevenchars"}, {}, "--user"},
        {{"site", "add", "new", "--host", "h", "--user", "u", "--security", "tls"}, {}, "--security"},
        {{"site", "add", "new", "--host", "h", "--host", "i"}, {}, "--host"},
        {{"site", "add", "new", "--jobs", "2"}, {}, "--jobs"},
        {{"site", "set", "omega", "--host", "h"}, {}, "omega"},
        {{"site", "set", "taken", "--host", ""}, {}, "Duh! Enter a HostName or IP Address first..."},
        {{"site", "set", "taken", "--password-stdin"}, "\n", "Duh! Enter the password first..."},
        {{"site", "remove", "omega"}, {}, "omega"},
        {{"site", "show", "omega"}, {}, "omega"},
        {{"site", "show", "taken", "--host", "h"}, {}, "--host"},
        {{"site", "rename", "taken"}, {}, "add, set, remove or show"},
        {{"site", "show"}, {}, "one site name"},
    };
    // Taken after "Taken" is saved, so the later comparisons cover damage to that site as well as
    // a new one left half written.
    const auto before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramResult result = cli(c.args, c.input);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(CliSite, SetChangesOnlyWhatItIsGiven) {
    save("alpha", {.host = "old-host", .port = 2100, .login = "bob", .password = "old", .pin = "AB"});
    // Kept in its stored form: a set without a password must leave this value exactly as it is,
    // not merely one that deciphers alike.
    const std::string password = stored("alpha", "PassWord");
    const ProgramResult result =
        cli({"site", "set", "ALPHA", "--host", "new-host", "--security", "explicit"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(stored("alpha", "HostName"), "new-host");
    EXPECT_EQ(stored("alpha", "Port"), "2100");
    EXPECT_EQ(stored("alpha", "LogIn"), "bob");
    EXPECT_EQ(stored("alpha", "PassWord"), password);
    EXPECT_EQ(stored("alpha", "Security"), "Explicit");
    // The pin stays although the host has changed.
    EXPECT_EQ(stored("alpha", "CertSHA256"), "AB");
    // "ALPHA" found the saved site, which keeps its own spelling and gains no twin.
    EXPECT_EQ(savedSites(), Lines{"alpha"});

    ASSERT_EQ(cli({"site", "set", "alpha", "--password-stdin", "--user", "carol"}, "new-secret\n").exitCode,
              0);
    EXPECT_EQ(deciphered(stored("alpha", "PassWord")), "new-secret");
    EXPECT_EQ(stored("alpha", "LogIn"), "carol");
    // Set by the earlier command, so the second set did not bring back older values.
    EXPECT_EQ(stored("alpha", "HostName"), "new-host");
}

TEST_F(CliSite, RemoveErasesTheSiteWithItsPin) {
    save("alpha", {.pin = "AB"});
    save("beta");
    const ProgramResult result = cli({"site", "remove", "Alpha"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(savedSites(), Lines{"beta"});
    // Asked for directly as well, since the list of sites alone does not show whether values were
    // left under the name.
    EXPECT_TRUE(valueNames("alpha").empty());
}

TEST_F(CliSite, ShowGivesTheSiteWithoutItsPassword) {
    // The login is left to the default of save(), which the expected text shows as "bob".
    save("alpha", {.host = "ftp.example.org",
                   .port = 2121,
                   .password = "hunter2",
                   .security = "Implicit",
                   .pin = std::string(64, 'a')});
    const ProgramResult text = cli({"site", "show", "ALPHA"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    // The pin is saved as 64 lower-case letters and shown as 32 upper-case pairs with colons
    // between them, 95 characters in all.
    std::string shownPin;
    for (int i = 0; i < 32; ++i)
        shownPin += (i ? ":" : "") + std::string("AA");
    EXPECT_EQ(linesOf(text.out), (Lines{"name: alpha", "host: ftp.example.org", "port: 2121", "login: bob",
                                        "security: Implicit", "certificate: " + shownPin}));

    const ProgramResult json = cli({"site", "show", "alpha", "--json"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    EXPECT_EQ(object["name"].toString(), "alpha");
    EXPECT_EQ(object["host"].toString(), "ftp.example.org");
    // toInt() gives 0 for a JSON string, so this also requires the port to be a number.
    EXPECT_EQ(object["port"].toInt(), 2121);
    EXPECT_EQ(object["login"].toString(), "bob");
    EXPECT_EQ(object["security"].toString(), "Implicit");
    EXPECT_EQ(object["certificate"].toString().toStdString(), shownPin);
    // Counting the members makes any added field fail here, whatever its name.
    EXPECT_EQ(object.size(), 6);
    for (const auto* output : {&text.out, &json.out})
        EXPECT_EQ(output->find("hunter2"), std::string::npos);
}

TEST_F(CliSite, AsksThePasswordTwiceOnTheTerminalWithoutEcho) {
    const QStringList args{"site", "add", "alpha", "--host", "h", "--user", "u"};
    // Each pair is a prompt to wait for and the answer typed at it.
    const TerminalResult typed =
        runOnTerminal(ZEFRUN_CLI_BINARY, args,
                      {{"Password for site 'alpha': ", "t0ps3cret\n"}, {"again: ", "t0ps3cret\n"}});
    EXPECT_EQ(typed.exitCode, 0) << typed.bytes;
    // With echo on, the typed password would be among the bytes the terminal received.
    EXPECT_EQ(typed.bytes.find("t0ps3cret"), std::string::npos) << typed.bytes;
    EXPECT_EQ(deciphered(stored("alpha", "PassWord")), "t0ps3cret");

    // The replacement works on a copy, so args still says "alpha" for the next run.
    const TerminalResult differ =
        runOnTerminal(ZEFRUN_CLI_BINARY, QStringList(args).replaceInStrings("alpha", "beta"),
                      {{"Password for site 'beta': ", "one\n"}, {"again: ", "two\n"}});
    EXPECT_EQ(differ.exitCode, 2) << differ.bytes;
    EXPECT_NE(differ.bytes.find("differ"), std::string::npos) << differ.bytes;
    EXPECT_EQ(savedSites(), Lines{"alpha"});

    // Ctrl+C at the prompt ends the program and gives the echo back.
    const TerminalResult interrupted =
        runOnTerminal(ZEFRUN_CLI_BINARY, QStringList(args).replaceInStrings("alpha", "gamma"),
                      {{"Password for site 'gamma': ", "\x03"}});
    // The expected code is -1 because the program is ended by Ctrl+C and does not return a code of
    // its own.
    EXPECT_EQ(interrupted.exitCode, -1) << interrupted.bytes;
    EXPECT_TRUE(interrupted.echoing);
    EXPECT_EQ(savedSites(), Lines{"alpha"});
}

TEST_F(CliSite, AStoredValueTheProgramCannotUseIsNamedInOneLine) {
    // The escape byte makes the stored value able to clear a screen if it were printed raw.
    save("odd", {.security = "Bogus\x1b[2J"});
    const auto before = everything();
    // The set gives only a host, yet it is refused too: a bad value it was not asked to change
    // still stops it.
    for (const QStringList& args :
         {QStringList{"site", "show", "odd"}, QStringList{"site", "set", "odd", "--host", "h"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
        // The doubled backslash expects the four visible characters \x1b in place of the escape
        // byte.
        EXPECT_NE(result.err.find("site 'odd': Invalid value 'Bogus\\x1b[2J'"), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(everything(), before);
    // Given anew, the value is written over.
    EXPECT_EQ(cli({"site", "set", "odd", "--security", "none"}).exitCode, 0);
    EXPECT_EQ(stored("odd", "Security"), "None");
}
