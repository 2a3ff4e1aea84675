// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli list: the saved sites as text and as JSON, and a store it cannot read.
#include "CliFixture.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Runs the list command against stores that hold good, missing, damaged and hand-written values,
// and compares its exit code, output and error text. A store is filled either through save() or
// through RegistryStore, which lets a test choose the exact type and bytes of a value. The program
// then runs through cli(), so what is written has to be in the store file before that call.
// Several tests also run the "run" command, to show that a missing or unreadable store ends it
// with 2 as well.
class CliList : public CliTest {
protected:
    // Saved out of order, one without a Security value, names and hosts in Windows-1252.
    void saveSites() {
        // The three passwords share the prefix "pw-", which occurs in no other field, so one
        // search of the output covers them all.
        save("zulu", {.host = "zulu-host",
                      .port = 2121,
                      .login = "op",
                      .password = "pw-zulu",
                      .security = "Explicit"});
        save("Alpha", {.host = "alpha-host", .port = 21, .password = "pw-alpha", .security = std::nullopt});
        // The login is split into two literals because a \x escape takes every hex digit that
        // follows; the final 'b' would otherwise become part of it.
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
    // Sorted by name, not by the order of saving. Alpha was saved without a login and shows the
    // fixture's "bob"; its missing Security is listed as None.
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
    // Index 1 relies on the array having the same name order as the text output.
    const QJsonObject bar = sites[1].toObject();
    EXPECT_EQ(bar["name"].toString(), "b\u00e4r site");
    EXPECT_EQ(bar["host"].toString(), "h\u00e9te");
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
        // One argument is the plain list, which prints nothing; with --json an empty store still
        // has to give a valid document.
        EXPECT_EQ(result.out, args.size() == 1 ? "" : "[]\n");
    }
    EXPECT_EQ(cli({"run", "alpha", "SITE WHO"}).exitCode, 2);
    EXPECT_FALSE(QFile::exists(temp.path()));
}

TEST_F(CliList, AStoreThatCannotBeReadEndsWithTwo) {
    QFile file(temp.path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    for (const QStringList& args : {QStringList{"list"}, QStringList{"run", "alpha", "SITE WHO"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // The run command has to fail at the store, before it dials.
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
    // Each control byte turns into four printable characters, ESC into \x1b for instance, so the
    // terminal sees no title sequence. The port is the scripted server's, which save() fills in by
    // default.
    EXPECT_EQ(linesOf(result.out),
              (Lines{"evil\th\\x1b]0;owned\\x07ost\t" + std::to_string(server.port()) + "\tb\\x9dob\tNone"}));
}

// The values as the window reads a site it loads: "Port" as the connection takes it, a
// missing value as its default, a site without values as a new one.
TEST_F(CliList, ReadsEachValueAsTheWindowLoadsIt) {
    auto store = RegistryStore::Open(RegistryFilePath());
    // Called twice for the same name below, so the second call has to yield the key the first one
    // made.
    const auto site = [&](const std::string& name) {
        return store->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", name});
    };
    // The explicit lengths keep the terminating NUL that a plain literal would lose. The number is
    // little-endian: de 03 00 00 is 0x03DE, 990. "$7B" is hexadecimal, 7 * 16 + 11 = 123, and text
    // that is no number falls back to 21.
    const struct {
        const char* name;
        uint32_t type;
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
    // Creates the key and sets nothing. It is listed as Explicit, while "no port", which has a
    // login but no Security, is listed as None.
    site("nothing");
    const ProgramResult result = cli({"list"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(linesOf(result.out),
              (Lines{"hex\th\t123\t\tNone", "letters\th\t21\t\tNone", "no port\t\t21\top\tNone",
                     "nothing\t\t21\t\tExplicit", "number\th\t990\t\tNone", "text\th\t2121\t\tNone"}));
}

TEST_F(CliList, AValueOfAnotherTypeEndsWithTwoNamingTheSiteAndTheValue) {
    // A readable site that sorts before the broken one; the empty output expected below shows that
    // its line is not printed either.
    save("alpha");
    auto store = RegistryStore::Open(RegistryFilePath());
    const struct {
        const char* ident;
        uint32_t type;
    } cases[] = {
        {"HostName", REG_DWORD}, {"LogIn", REG_BINARY}, {"Port", REG_MULTI_SZ}, {"Security", REG_DWORD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ident);
        // Saved afresh each round: the message has to name this round's value, so the one spoiled
        // in the round before must be good again. The save also makes sure that FindKey,
        // dereferenced unchecked below, finds a key.
        save("beta");
        store->SetValue(*store->FindKey(RegistryStore::kRoot, {"Kolvenbra", "SiTES", "beta"}), c.ident,
                        c.type, std::string("\1\0\0\0", 4));
        const ProgramResult result = cli({"list"});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(linesOf(result.err),
                  Lines{std::string("zefrun-cli: site 'beta': Invalid data type for '") + c.ident + "'"});
        EXPECT_EQ(result.out, "");
    }
}
