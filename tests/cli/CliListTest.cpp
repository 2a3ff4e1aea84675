// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli list: the saved sites as text and as JSON, and a store it cannot read.
#include "CliFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    EXPECT_EQ(linesOf(result.out),
              (Lines{"evil\th\\x1b]0;owned\\x07ost\t" + std::to_string(server.port()) + "\tb\\x9dob\tNone"}));
}
