// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli run on replies in the shapes servers give them: a preliminary 1yz reply
// before the final one, and a line longer than the client's guard.
#include "CliFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using CliReplyShapes = CliTest;

namespace {

QJsonObject onlyObject(const std::string& out) {
    const Lines lines = linesOf(out);
    if (lines.size() != 1) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(lines[0])).object();
}

} // namespace

TEST_F(CliReplyShapes, TheFinalReplyAfterA150DecidesTheExitCodeAndTheJsonCode) {
    save("alpha");
    server.on("SITE WIPE", {"150 Wiping, this takes a while.\r\n550 Wipe failed after all.\r\n"});
    const ProgramResult text = cli({"run", "alpha", "SITE WIPE x", "SITE WHO"});
    EXPECT_EQ(text.exitCode, 1) << text.err;
    EXPECT_EQ(linesOf(text.out), (Lines{"150 Wiping, this takes a while.", "550 Wipe failed after all."}));
    EXPECT_NE(text.err.find("550 Wipe failed after all."), std::string::npos) << text.err;
    EXPECT_EQ(sentAfterLogin(), (Lines{"SITE WIPE x", "QUIT"}));

    const ProgramResult json = cli({"run", "--json", "alpha", "SITE WIPE x"});
    EXPECT_EQ(json.exitCode, 1) << json.err;
    const QJsonObject object = onlyObject(json.out);
    EXPECT_EQ(object["code"].toInt(), 550) << json.out;
    EXPECT_EQ(object["lines"].toVariant().toStringList(),
              (QStringList{"150 Wiping, this takes a while.", "550 Wipe failed after all."}));
}

TEST_F(CliReplyShapes, ALineOfAMebibyteIsWrittenAsOneLine) {
    save("alpha");
    std::string line = "200-";
    for (int i = 0; line.size() < (std::size_t(1) << 20); ++i)
        line += "user" + std::to_string(i) + " ";
    server.on("SITE BIG", {line + "\r\n200 Command Successful.\r\n"});
    const ProgramResult text = cli({"run", "alpha", "SITE BIG"});
    EXPECT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(linesOf(text.out), (Lines{line, "200 Command Successful."}));

    const ProgramResult json = cli({"run", "--json", "alpha", "SITE BIG"});
    EXPECT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(onlyObject(json.out)["lines"].toVariant().toStringList(),
              (QStringList{QString::fromStdString(line), "200 Command Successful."}));
}
