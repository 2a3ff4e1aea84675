// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli run against the scripted server: the commands sent, the output, the exit codes.
#include "CliFixture.h"
#include "WaitUntil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Runs zefrun-cli run on one site and follows a command from the argument list or standard input
// to the server, and its reply back to text or JSON. A test saves a site, scripts replies with
// server.on or leaves the server's standard answer, which replyTo spells out, then calls cli and
// compares what the server received with what the program wrote. Exit codes tell the failures
// apart: 1 for a refused command, 2 for a mistake found before connecting, 3 for a connection,
// login or reply that failed. One test starts the process itself, to read output while the reply
// is still coming.
Lines replyTo(const std::string& command) {
    return {"200- " + command, "200-", "200 Command Successful."};
}

} // namespace

using CliRun = CliTest;

TEST_F(CliRun, LogsInSendsEachCommandInOrderAndLogsOff) {
    save("alpha");
    const ProgramResult result = cli({"run", "alpha", "SITE WHO", "SITE USERS"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(linesOf(result.out), concat({replyTo("SITE WHO"), replyTo("SITE USERS")}));
    EXPECT_EQ(result.err, "");
    // The whole conversation, login included: both commands go over one connection.
    EXPECT_EQ(server.received(), (Lines{"USER bob", "PASS secret", "SITE WHO", "SITE USERS", "QUIT"}));
}

TEST_F(CliRun, ReadsCommandsFromStandardInputInTheirPlace) {
    save("alpha");
    // Standard input takes the place of -, between the two arguments. Blank lines and lines whose
    // first visible character is # are skipped, blanks and the CR around a command are cut off,
    // and the last line counts without a line end.
    const ProgramResult result =
        cli({"run", "alpha", "SITE FIRST", "-", "SITE LAST"},
            "SITE WHO\n\n   # a comment\n  SITE USERS  \r\n#SITE NUKES\nSITE IDLERS");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(sentAfterLogin(),
              (Lines{"SITE FIRST", "SITE WHO", "SITE USERS", "SITE IDLERS", "SITE LAST", "QUIT"}));
}

TEST_F(CliRun, StopsAtAFailedCommandUnlessToldToKeepGoing) {
    save("alpha");
    // Matches by the start of the command, so SITE NUKE x gets this reply.
    server.on("SITE NUKE", {"550 Permission denied.\r\n"});
    const struct {
        const char* name;
        QStringList extra;
        Lines sent;
    } cases[] = {
        {"stop", {}, {"SITE WHO", "SITE NUKE x", "QUIT"}},
        {"keep going", {"--keep-going"}, {"SITE WHO", "SITE NUKE x", "SITE USERS", "QUIT"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The server's record spans both rounds, so this round's part starts here, and the + 2
        // below passes over USER and PASS.
        const size_t before = server.received().size();
        const ProgramResult result =
            cli(QStringList{"run", "alpha", "SITE WHO", "SITE NUKE x", "SITE USERS"} + c.extra);
        // --keep-going changes what is sent, not the result: one refused command still gives 1.
        EXPECT_EQ(result.exitCode, 1);
        const Lines sent(server.received().begin() + long(before) + 2, server.received().end());
        EXPECT_EQ(sent, c.sent);
        // The reply of the failed command is output like any other.
        EXPECT_NE(result.out.find("550 Permission denied."), std::string::npos) << result.out;
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find("alpha"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("SITE NUKE x"), std::string::npos) << result.err;
    }
}

TEST_F(CliRun, JsonGivesOneObjectACommand) {
    save("alpha");
    server.on("SITE BAD", {"501- no such user\r\n501 Syntax error.\r\n"});
    const ProgramResult result =
        cli({"run", "--json", "alpha", "SITE WHO", "SITE BAD", "--keep-going", "SITE USERS"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const Lines lines = linesOf(result.out);
    // Needed before the loop, which uses i as an index into the three rows of expected.
    ASSERT_EQ(lines.size(), 3u) << result.out;
    const struct {
        const char* command;
        int code;
        QStringList lines;
    } expected[] = {
        {"SITE WHO", 200, {"200- SITE WHO", "200-", "200 Command Successful."}},
        {"SITE BAD", 501, {"501- no such user", "501 Syntax error."}},
        {"SITE USERS", 200, {"200- SITE USERS", "200-", "200 Command Successful."}},
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(lines[i]), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        const QJsonObject object = document.object();
        EXPECT_EQ(object["command"].toString(), expected[i].command);
        EXPECT_EQ(object["code"].toInt(), expected[i].code);
        EXPECT_EQ(object["lines"].toVariant().toStringList(), expected[i].lines);
    }
}

TEST_F(CliRun, ConvertsRepliesFromWindows1252AndDropsColourCodesWhenPiped) {
    save("alpha");
    // 0xF6 is ö and 0x80 the euro sign in Windows-1252; the output is UTF-8.
    server.on("SITE WHO", {"200- \x1b[1;31mbj\xf6rn\x1b[0m \x80 5\r\n200 Command Successful.\r\n"});
    // The captured output is no terminal, so the default drops colour codes. With --colour the
    // program adds a reset of its own at the line's end, even after the one the server sent, while
    // the second line, without colour, gets none.
    const struct {
        const char* name;
        QStringList option;
        const char* line;
    } cases[] = {
        {"default", {}, "200- bj\u00f6rn \u20ac 5"},
        {"--no-colour", {"--no-colour"}, "200- bj\u00f6rn \u20ac 5"},
        {"--colour", {"--colour"}, "200- \x1b[1;31mbj\u00f6rn\x1b[0m \u20ac 5\x1b[0m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = cli(QStringList{"run", "alpha", "SITE WHO"} + c.option);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(linesOf(result.out), (Lines{c.line, "200 Command Successful."}));
    }
}

TEST_F(CliRun, SendsCommandsGivenInTheLocaleAsWindows1252) {
    save("alpha");
    const ProgramResult result = cli({"run", "alpha", "SITE ADDUSER j\u00f6rg \u20acuro"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // ö and € leave as one byte each, 0xF6 and 0x80, not as their UTF-8 sequences.
    EXPECT_EQ(sentAfterLogin(), (Lines{"SITE ADDUSER j\xf6rg \x80uro", "QUIT"}));
}

TEST_F(CliRun, VerboseShowsTheLoginOnStandardErrorWithoutSecrets) {
    save("alpha", {.password = "hunter2"});
    server.on("SITE ADDUSER", {"200 User carol added.\r\n"});
    const ProgramResult result =
        cli({"run", "-v", "alpha", "SITE ADDUSER carol s3cr3t 127.0.0.1", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Lines err = linesOf(result.err);
    EXPECT_EQ(
        Lines(err.begin(), err.begin() + 6),
        (Lines{"220 zefrun-site (glFTPd 2.x Linux+TLS) ready.", "USER bob", "331 Password required for bob.",
               "PASS", "230-Welcome to zefrun-site", "230- glFTPd scripted for tests"}));
    // Only the new account's password is masked; its name and address stay readable.
    EXPECT_NE(result.err.find("SITE ADDUSER carol ****** 127.0.0.1"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("QUIT"), std::string::npos) << result.err;
    for (const char* secret : {"hunter2", "s3cr3t"}) {
        EXPECT_EQ(result.err.find(secret), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find(secret), std::string::npos) << result.out;
    }
    // The reply lines stay on standard output only.
    EXPECT_EQ(linesOf(result.out), concat({{"200 User carol added."}, replyTo("SITE WHO")}));
    // The mask is for display: the server gets the real password.
    EXPECT_EQ(sentAfterLogin().front(), "SITE ADDUSER carol s3cr3t 127.0.0.1");
}

// A greeting longer than the client's guard comes in pieces; blanks where a piece ends
// are inside the line, and are shown as the window shows them.
TEST_F(CliRun, VerboseShowsALongLineWithTheBlanksAtItsCuts) {
    save("alpha");
    constexpr std::size_t kPiece = 64 * 1024;
    // 4 bytes of 220-, 65529 letters and 3 blanks make 65536, so the first piece ends right after
    // the blanks. Trimming a piece as if it were a line would lose them.
    const std::string head = "220-" + std::string(kPiece - 4 - 3, 'a') + "   ";
    const std::string greeting = head + "rest of the line";
    server.setGreeting({greeting + "\r\n220 ready.\r\n"});
    const ProgramResult result = cli({"run", "-v", "alpha", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Lines err = linesOf(result.err);
    ASSERT_GE(err.size(), 2u);
    EXPECT_EQ(err[0], greeting);
    EXPECT_EQ(err[1], "220 ready.");
}

TEST_F(CliRun, ConnectionAndLoginFailuresEndWithThree) {
    save("alpha");
    save("nowhere", {.port = 1});
    const struct {
        const char* name;
        const char* site;
        std::function<void(ScriptedFtpServer&)> script;
        const char* told;
    } cases[] = {
        {"refused", "nowhere", [](ScriptedFtpServer&) {}, "Connection Failed"},
        {"closed during a reply", "alpha",
         [](ScriptedFtpServer& s) {
             // 200- announces more lines, and the server then closes the connection, so no final
             // line comes.
             s.on("SITE WHO", {"200- half of it\r\n", 0, true});
         },
         "SITE WHO"},
        // Last: the server refuses every login from here on.
        {"wrong password", "alpha", [](ScriptedFtpServer& s) { s.on("PASS", {"530 Login incorrect.\r\n"}); },
         "530 Login incorrect."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script(server);
        const ProgramResult result = cli({"run", c.site, "SITE WHO"});
        EXPECT_EQ(result.exitCode, 3);
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
        EXPECT_NE(result.err.find(c.site), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
    }
}

TEST_F(CliRun, AReplyThatDoesNotComeTimesOut) {
    save("alpha");
    server.on("SITE HANG", {""});
    const ProgramResult result =
        cli({"run", "alpha", "SITE WHO", "SITE HANG", "SITE USERS", "--timeout", "1"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    EXPECT_NE(result.err.find("SITE HANG"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("alpha"), std::string::npos) << result.err;
    // Nothing may be sent after the missing reply, as one that came late would be taken for the
    // next command's.
    EXPECT_FALSE(server.hasReceived("SITE USERS"));
    EXPECT_EQ(linesOf(result.out), replyTo("SITE WHO"));
}

TEST_F(CliRun, AGreetingThatDoesNotComeTimesOutAfterTheConnectTimeout) {
    save("alpha");
    server.setGreeting({""});
    // A reply limit shorter than the set-up's: the greeting keeps its own.
    const ProgramResult result =
        cli({"run", "alpha", "SITE WHO", "--timeout", "1", "--connect-timeout", "2"});
    EXPECT_EQ(result.exitCode, 3);
    const std::string port = std::to_string(server.port());
    // The 2 in the message tells which limit ran out; --timeout would have given 1 s.
    EXPECT_EQ(linesOf(result.err),
              (Lines{"zefrun-cli: site 'alpha': login to 127.0.0.1:" + port +
                     " failed: No greeting from 127.0.0.1 port " + port + " within 2 s."}));
    // The client waits for the greeting before it sends USER.
    EXPECT_TRUE(server.received().empty());
}

TEST_F(CliRun, UsageAndSiteErrorsEndWithTwoBeforeConnecting) {
    save("alpha");
    save("damaged");
    damagePassword("damaged");
    const struct {
        QStringList args;
        QByteArray input;
        const char* told;
    } cases[] = {
        {{}, {}, "list"},
        {{"fly"}, {}, "fly"},
        {{"run", "alpha"}, {}, "command"},
        {{"run", "omega", "SITE WHO"}, {}, "omega"},
        {{"run", "alpha", "SITE WHO", "--timeout", "0"}, {}, "--timeout"},
        {{"run", "alpha", "SITE WHO", "--timeout"}, {}, "--timeout"},
        {{"run", "alpha", "SITE WHO", "--trust-fingerprint", "12:34"}, {}, "--trust-fingerprint"},
        {{"run", "alpha", "SITE WHO", "--frobnicate"}, {}, "--frobnicate"},
        {{"run", "alpha", "SITE WHO", "--colour", "--no-colour"}, {}, "colour"},
        {{"list", "--timeout", "5"}, {}, "--timeout"},
        {{"run", "alpha", "SITE A\nSITE B"}, {}, "line break"},
        {{"run", "alpha", "SITE \u4e00"}, {}, "Windows-1252"},
        {{"run", "alpha", "-"}, "SITE WHO\nSITE \xe4\xb8\x80\n", "line 2"},
        {{"run", "alpha", "-", "-"}, {}, "'-'"},
        {{"run", "alpha", "-"},
         QByteArray("SITE WHO\n# note\nSITE KICK a\0b\n", 30),
         "line 3: a NUL character"},
        {{"run", "alpha", "SITE WHO", "-"}, QByteArray("\0SITE X\n", 8), "line 1: a NUL character"},
        {{"run", "alpha", "-"}, "SITE WHO\r\nSITE A\rB\r\n", "line 2: a carriage return"},
        {{"run", "damaged", "SITE WHO"}, {}, "damaged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const ProgramResult result = cli(c.args, c.input);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(c.told), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(server.connections(), 0);
}

TEST_F(CliRun, JsonWritesAReplysLinesAsTheyArrive) {
    save("alpha");
    // Far more than a buffer of the output holds, and the reply not complete.
    constexpr int kFirst = 2000;
    std::string first;
    // Every line starts with 200-, so the reply stays open after some 230 KB.
    for (int i = 0; i < kFirst; ++i)
        first += "200- line " + std::to_string(i) + " " + std::string(100, 'x') + "\r\n";
    server.on("SITE SLOW", {first});
    // cli returns when the program has ended; this test has to read while it runs.
    QProcess process;
    process.start(ZEFRUN_CLI_BINARY, {"run", "--json", "alpha", "SITE SLOW"});
    QByteArray out;
    // The rest of the reply comes only once most of the first part is out.
    ASSERT_TRUE(waitUntil([&] {
        out += process.readAllStandardOutput();
        return out.contains("200- line " + QByteArray::number(kFirst * 3 / 4));
    })) << out.size();
    server.send("200- second\r\n200 Done.\r\n");
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
    // Picks up what was written between the last read and the end.
    out += process.readAllStandardOutput();
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QJsonObject object = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(object["command"].toString(), "SITE SLOW");
    EXPECT_EQ(object["code"].toInt(), 200);
    const QStringList lines = object["lines"].toVariant().toStringList();
    // 2000 lines from before and the two sent late.
    ASSERT_EQ(lines.size(), kFirst + 2);
    EXPECT_EQ(lines[0].toStdString(), "200- line 0 " + std::string(100, 'x'));
    EXPECT_EQ(lines.mid(kFirst), (QStringList{"200- second", "200 Done."}));
}

TEST_F(CliRun, JsonClosesTheObjectOfAReplyCutOff) {
    save("alpha");
    server.on("SITE WHO", {"200- half of it\r\n", 0, true});
    const ProgramResult result = cli({"run", "--json", "alpha", "SITE WHO", "SITE USERS"});
    EXPECT_EQ(result.exitCode, 3);
    const Lines out = linesOf(result.out);
    // One object for the reply cut off, one for the command not sent.
    ASSERT_EQ(out.size(), 2u) << result.out;
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(out[0])).object();
    // isNull is false for a missing key, so code must be there and be null.
    EXPECT_TRUE(object["code"].isNull()) << result.out;
    EXPECT_EQ(object["lines"].toVariant().toStringList(), QStringList{"200- half of it"});
    // With the site's failure in it; then the command it left unsent.
    EXPECT_EQ(object["site"].toString(), "alpha");
    EXPECT_EQ(object["exit"].toInt(), 3);
    EXPECT_TRUE(object["error"].toString().startsWith("SITE WHO: ")) << out[0];
    // Compares the whole object, so a skipped command has no code, lines or other field.
    EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(out[1])).object(),
              (QJsonObject{{"command", "SITE USERS"}, {"skipped", true}}));
}

TEST_F(CliRun, JsonEscapesWhatAJsonStringMustNotHoldBare) {
    save("alpha");
    // A line of printable ASCII too, which is written without a conversion.
    server.on("SITE Q",
              {"200- say \"hi\" \\ \x1b[1mb\xf6ld\x1b[0m\t!\r\n200- \"C:\\dir\\\" \\\\\r\n200 ok.\r\n"});
    const ProgramResult result = cli({"run", "--json", "--colour", "alpha", "SITE Q"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    QJsonParseError error;
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << result.out;
    // The tab comes out as four blanks here. In the second line a backslash stands right before a
    // quote and two more end the line: left bare, the first would read back as a quote alone and
    // the last two as one backslash. Unlike in the text output, --colour adds no reset at the end.
    EXPECT_EQ(object["lines"].toVariant().toStringList(),
              (QStringList{"200- say \"hi\" \\ \x1b[1mb\u00f6ld\x1b[0m    !", "200- \"C:\\dir\\\" \\\\",
                           "200 ok."}));
}
