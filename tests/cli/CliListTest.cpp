// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli list: the saved sites as text and as JSON, and a store it cannot read.
#include "CliFixture.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Runs zefrun-cli list, and a few run and site show commands, against a store the test filled
// itself, and compares output, error output and exit code. A test first writes sites with save, or
// value by value through RegistryStore, then starts the program through cli and splits what it
// wrote with linesOf. saveSites supplies the three sites that the text and the JSON test share, so
// both expect the same order. Where a command has to be refused, the server's connection count
// shows that it got no further than the store.
class CliList : public CliTest {
protected:
    // Saved out of order, one without a Security value, names and hosts in Windows-1252.
    void saveSites() {
        save("zulu", {.host = "zulu-host",
                      .port = 2121,
                      .login = "op",
                      .password = "pw-zulu",
                      .security = "Explicit"});
        save("Alpha", {.host = "alpha-host", .port = 21, .password = "pw-alpha", .security = std::nullopt});
        // 0xE4, 0xE9 and 0xF6 are ä, é and ö in Windows-1252. The login literal is split because a
        // hex escape takes every hex digit after it, so the second b would otherwise become part
        // of the escape.
        save("b\xe4r site", {.host = "h\xe9te",
                             .port = 990,
                             .login = "b\xf6"
                                      "b",
                             .password = "pw-bar",
                             .security = "Implicit"});
    }
};

TEST_F(CliList, ShowsEverySiteWithoutItsPassword) {
    saveSites();
    const ProgramResult result = cli({"list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Columns are name, host, port, login and security, parted by tabs. Sites come sorted by name,
    // not in the order saved, and the stored single bytes come out as UTF-8.
    EXPECT_EQ(linesOf(result.out),
              (Lines{"Alpha\talpha-host\t21\tbob\tNone", "b\u00e4r site\th\u00e9te\t990\tb\u00f6b\tImplicit",
                     "zulu\tzulu-host\t2121\top\tExplicit"}));
    EXPECT_EQ(result.out.find("pw-"), std::string::npos);
}

TEST_F(CliList, JsonIsAnArrayOfSites) {
    saveSites();
    const ProgramResult result = cli({"list", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
    ASSERT_TRUE(document.isArray());
    const QJsonArray sites = document.array();
    ASSERT_EQ(sites.size(), 3);
    const QJsonObject bar = sites[1].toObject();
    EXPECT_EQ(bar["name"].toString(), "b\u00e4r site");
    EXPECT_EQ(bar["host"].toString(), "h\u00e9te");
    // toInt gives 0 for a JSON string, so this holds only if the port is written as a number.
    EXPECT_EQ(bar["port"].toInt(), 990);
    EXPECT_EQ(bar["login"].toString(), "b\u00f6b");
    EXPECT_EQ(bar["security"].toString(), "Implicit");
    EXPECT_FALSE(bar.contains("password"));
    EXPECT_EQ(result.out.find("pw-"), std::string::npos);
}

TEST_F(CliList, NoStoreMeansNoSitesAndCreatesNone) {
    for (const QStringList& args : {QStringList{"list"}, QStringList{"list", "--json"}}) {
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, args.size() == 1 ? "" : "[]\n");
    }
    EXPECT_EQ(cli({"run", "alpha", "SITE WHO"}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(temp.path()));
}

TEST_F(CliList, AStoreThatCannotBeReadEndsWithTwo) {
    QFile file(temp.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file exists and can be opened, so the failure has to come from its contents. A store
    // that is absent gives exit code 0 for list, as the test above shows.
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (const QStringList& args : {QStringList{"list"}, QStringList{"run", "alpha", "SITE WHO"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CliList, ControlCharactersOfStoredValuesReachTheTerminalEscaped) {
    // Key names are printable; values hold whatever a .reg import put there (0x9D is one
    // of the bytes Windows-1252 leaves to a C1 control).
    save("evil", {.host = "h\x1b]0;owned\x07ost",
                  .login = "b\x9d"
                           "ob"});
    const ProgramResult result = cli({"list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Each control byte becomes four visible characters, such as 0x1B to \x1b. The ]0;owned after
    // it stays as plain text, because without a real escape byte the terminal sees no sequence.
    EXPECT_EQ(linesOf(result.out),
              (Lines{"evil\th\\x1b]0;owned\\x07ost\t" + std::to_string(server.port()) + "\tb\\x9dob\tNone"}));
}

// The values as the window reads a site it loads: "Port" as the connection takes it, a
// missing value as its default, a site without values as a new one.
TEST_F(CliList, ReadsEachValueAsTheWindowLoadsIt) {
    auto store = RegistryStore::Open(RegistryFilePath());
    const auto site = [&](const std::string& name) {
        return store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", name});
    };
    const struct {
        const char* name;
        uint32_t type;
        // Raw value bytes, given with an explicit length because a plain literal would stop at the
        // first NUL. The DWORD is little-endian: DE 03 00 00 is 0x03DE, 990. The text $7B is read
        // as hex, 7 * 16 + 11 = 123, and abc is no number, so the default 21 is listed.
        std::string port;
        const char* listed;
    } cases[] = {
        {"text", REG_SZ, std::string("2121\0", 5), "2121"},
        {"letters", REG_SZ, std::string("abc\0", 4), "21"},
        {"number", REG_DWORD, std::string("\xde\x03\0\0", 4), "990"},
        {"hex", REG_EXPAND_SZ, std::string("$7B\0", 4), "123"},
    };
    for (const auto& c : cases) {
        store->SetValue(site(c.name), "HostName", REG_SZ, std::string("h\0", 2));
        store->SetValue(site(c.name), "Port", c.type, c.port);
    }
    store->SetValue(site("no port"), "LogIn", REG_SZ, std::string("op\0", 3));
    // Makes the key and sets nothing in it. Such a site is listed with Explicit, whereas one with
    // some value but no Security, like "no port", is listed with None.
    site("nothing");
    const ProgramResult result = cli({"list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(linesOf(result.out),
              (Lines{"hex\th\t123\t\tNone", "letters\th\t21\t\tNone", "no port\t\t21\top\tNone",
                     "nothing\t\t21\t\tExplicit", "number\th\t990\t\tNone", "text\th\t2121\t\tNone"}));
}

TEST_F(CliList, ABadValueNamesItsSiteAndTheOthersAreListedAllTheSame) {
    // alpha and gamma sort on either side of beta, so a listing that stopped at the bad site would
    // lose gamma.
    save("alpha");
    save("gamma");
    auto store = RegistryStore::Open(RegistryFilePath());
    // The first four have a type the value may not have, the last a proper string with an unknown
    // word. Port uses REG_MULTI_SZ because a REG_DWORD port is accepted, as the number case above
    // shows.
    const struct {
        const char* ident;
        uint32_t type;
        std::string data;
    } cases[] = {{"HostName", REG_DWORD, std::string("\1\0\0\0", 4)},
                 {"LogIn", REG_BINARY, std::string("\1\0\0\0", 4)},
                 {"Port", REG_MULTI_SZ, std::string("\1\0\0\0", 4)},
                 {"Security", REG_DWORD, std::string("\1\0\0\0", 4)},
                 {"Security", REG_SZ, std::string("Sideways\0", 9)}};
    const std::string port = std::to_string(server.port());
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " " + c.data);
        // Saved afresh in each round to put back the value the round before spoiled. Otherwise the
        // error could name that one instead of c.ident.
        save("beta");
        store->SetValue(*store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "beta"}), c.ident,
                        c.type, c.data);
        for (const bool json : {false, true}) {
            const ProgramResult result = cli(json ? QStringList{"list", "--json"} : QStringList{"list"});
            EXPECT_EQ(result.exitCode, 1);
            const Lines err = linesOf(result.err);
            ASSERT_EQ(err.size(), 1u) << result.err;
            EXPECT_EQ(err[0].rfind("zefrun-cli: site 'beta': ", 0), 0u) << err[0];
            EXPECT_NE(err[0].find(c.ident), std::string::npos) << err[0];
            if (json) {
                const QJsonArray sites =
                    QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
                ASSERT_EQ(sites.size(), 2) << result.out;
                EXPECT_EQ(sites[0].toObject()["name"].toString(), "alpha");
                EXPECT_EQ(sites[1].toObject()["name"].toString(), "gamma");
            } else {
                EXPECT_EQ(linesOf(result.out), (Lines{"alpha\t127.0.0.1\t" + port + "\tbob\tNone",
                                                      "gamma\t127.0.0.1\t" + port + "\tbob\tNone"}));
            }
        }
    }
}

TEST_F(CliList, SitesAndExcludeTakePatternsWithoutRegardToCase) {
    for (const char* name : {"eu-one", "EU-two", "eu-three", "us-one", "\xc9t\xe9"})
        save(name);
    // Rows are in the order the program must list. Within one pattern sites sort by name without
    // regard to case, so eu-three comes before EU-two, but the patterns keep their own order:
    // *-one,eu-?wo puts us-one ahead of EU-two. [!e]* drops EU-two as well, since case is ignored
    // in sets too, and *[nr]e* needs an n or r right before an e, which EU-two lacks.
    const struct {
        QStringList args;
        Lines listed;
    } cases[] = {
        {{"--sites", "eu-*"}, {"eu-one", "eu-three", "EU-two"}},
        {{"--sites", "EU-T*"}, {"eu-three", "EU-two"}},
        {{"--sites", "*-one,eu-?wo"}, {"eu-one", "us-one", "EU-two"}},
        {{"--sites", "[!e]*"}, {"us-one", "\u00c9t\u00e9"}},
        {{"--sites", "*[nr]e*"}, {"eu-one", "eu-three", "us-one"}},
        {{"--sites", "\u00e9t\u00c9"}, {"\u00c9t\u00e9"}},
        {{"--exclude", "eu-*"}, {"us-one", "\u00c9t\u00e9"}},
        {{"--sites", "eu-*", "--exclude", "*three"}, {"eu-one", "EU-two"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramResult result = cli(QStringList{"list"} + c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        Lines names;
        for (const std::string& line : linesOf(result.out))
            names.push_back(line.substr(0, line.find('\t')));
        EXPECT_EQ(names, c.listed);
    }
    // A pattern that matches nothing is named, and nothing is listed or run.
    for (const QStringList& args :
         {QStringList{"list", "--sites", "eu-*,asia-*"}, QStringList{"list", "--exclude", "asia-*"},
          QStringList{"run", "--sites", "asia-*", "SITE WHO"},
          QStringList{"run", "--all", "--exclude", "*", "SITE WHO"},
          QStringList{"run", "eu-one", "--exclude", "eu-two", "SITE WHO"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        ASSERT_EQ(linesOf(result.err).size(), 1u) << result.err;
        if (args.contains("asia-*")) {
            EXPECT_NE(result.err.find("'asia-*'"), std::string::npos) << result.err;
        }
    }
    EXPECT_EQ(server.connections(), 0);
    // EU-* picks three sites and eu-t* takes eu-three and EU-two away again, so one connection is
    // left. Its lines still carry the site prefix, unlike those of a run that names its one site
    // directly.
    const ProgramResult run = cli({"run", "--sites", "EU-*", "--exclude", "eu-t*", "SITE WHO"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(server.connections(), 1);
    EXPECT_EQ(linesOf(run.out),
              (Lines{"eu-one: 200- SITE WHO", "eu-one: 200-", "eu-one: 200 Command Successful."}));
}

TEST_F(CliList, JsonGivesEachSitesPinnedFingerprint) {
    // 64 hex digits stand for 32 bytes. They are saved without separators and shown as 32 pairs
    // joined by 31 colons.
    const std::string pin(64, 'A');
    save("pinned", {.pin = pin});
    save("plain");
    const ProgramResult result = cli({"list", "--json"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const QJsonArray sites = QJsonDocument::fromJson(QByteArray::fromStdString(result.out)).array();
    ASSERT_EQ(sites.size(), 2);
    QString shown;
    for (int i = 0; i < 64; i += 2)
        shown += QString(i ? ":" : "") + "AA";
    EXPECT_EQ(sites[0].toObject()["certificate"].toString(), shown);
    EXPECT_EQ(sites[1].toObject()["certificate"].toString(), "");
}

TEST_F(CliList, StoredNamesWithDelOrC1ReachNoOutputRaw) {
    // A key name may hold DEL and the bytes Windows-1252 leaves to C1 controls.
    save("a\x7f"
         "b\x9d"
         "c",
         {.login = "b\x9dob"});
    // The stored byte 0x9D reads back as U+009D. The literal is cut after \x7f because the b would
    // otherwise be read as one more hex digit.
    const QString name = QString::fromUtf8("a\x7f"
                                           "b\u009d"
                                           "c");
    const struct {
        QStringList args;
        bool json;
    } cases[] = {
        {{"list", "--json"}, true},
        {{"site", "show", name, "--json"}, true},
        {{"run", "--all", "--json", "SITE WHO"}, true},
        {{"run", "--all", "SITE WHO"}, false},
        {{"list"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramResult result = cli(c.args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.find('\x7f'), std::string::npos) << result.out;
        // U+009D is the two bytes C2 9D in UTF-8. Looking for 9D alone could hit part of another
        // character.
        EXPECT_EQ(result.out.find("\xc2\x9d"), std::string::npos) << result.out;
        if (!c.json) {
            EXPECT_NE(result.out.find("a\\x7fb\\x9dc"), std::string::npos) << result.out;
            continue;
        }
        EXPECT_NE(result.out.find("a\\u007fb\\u009dc"), std::string::npos) << result.out;
        // Still the name, read back.
        QJsonParseError error;
        const QJsonDocument document =
            QJsonDocument::fromJson(QByteArray::fromStdString(linesOf(result.out).front()), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
        const QJsonObject object = document.isArray() ? document.array()[0].toObject() : document.object();
        EXPECT_EQ(object.contains("site") ? object["site"].toString() : object["name"].toString(), name);
    }
}
