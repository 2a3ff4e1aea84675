// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli on a fleet as a sysadmin runs it from cron: a result for every site, a clean
// stop on SIGINT and SIGTERM, a run bounded by --deadline, retries that never resend.
#include "CliFixture.h"
#include "WaitUntil.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <algorithm>
#include <csignal>
#include <map>

namespace {

// A port on 127.0.0.1 that nothing listens on: connections to it are refused.
int refusingPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

std::vector<QJsonObject> jsonLines(const std::string& out) {
    std::vector<QJsonObject> objects;
    for (const std::string& line : linesOf(out)) {
        QJsonParseError error;
        objects.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(line), &error).object());
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line;
    }
    return objects;
}

long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
}

} // namespace

class CliFleet : public CliTest {
protected:
    ScriptedFtpServer hung;
    ScriptedFtpServer refusing;
};

TEST_F(CliFleet, JsonGivesEachOfTwoHundredSitesItsObjectAndTheSummaryNamesTheFailed) {
    constexpr int kSites = 200;
    for (int i = 0; i < kSites - 3; ++i)
        save("site" + std::to_string(i));
    save("refused", {.port = refusingPort()});
    save("hung", {.port = hung.port()});
    save("wrongpass", {.port = refusing.port()});
    hung.on("SITE WHO", {""});
    refusing.on("PASS", {"530 Login incorrect.\r\n"});
    const ProgramResult result =
        cli({"run", "--all", "--jobs", "50", "--json", "--timeout", "2", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    const std::vector<QJsonObject> objects = jsonLines(result.out);
    EXPECT_EQ(objects.size(), size_t(kSites)) << result.out;
    std::map<QString, QJsonObject> failures;
    int done = 0;
    for (const QJsonObject& o : objects) {
        if (o.contains("error"))
            failures[o["site"].toString()] = o;
        else if (o["code"].toInt() == 200)
            ++done;
    }
    EXPECT_EQ(done, kSites - 3);
    // The hung one's reply was cut off: its object is the command's, with a null code.
    EXPECT_TRUE(failures["hung"]["code"].isNull());
    EXPECT_EQ(failures["hung"]["command"].toString(), "SITE WHO");
    ASSERT_EQ(failures.size(), 3u);
    for (const char* name : {"refused", "hung", "wrongpass"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failures[name]["exit"].toInt(), 3);
        EXPECT_FALSE(failures[name]["error"].toString().isEmpty());
    }
    EXPECT_TRUE(failures["wrongpass"]["error"].toString().contains("530 Login incorrect.")) << result.out;
    ASSERT_FALSE(result.err.empty());
    const std::string summary = linesOf(result.err).back();
    for (const char* named : {"3 of 200 sites failed", "refused (3)", "hung (3)", "wrongpass (3)"})
        EXPECT_NE(summary.find(named), std::string::npos) << summary;
}

TEST_F(CliFleet, ASignalSaysQuitOnEveryOpenSessionSumsUpAndEndsWithItsCode) {
    save("done");
    save("stuck1", {.port = hung.port()});
    save("stuck2", {.port = hung.port()});
    hung.on("SITE WHO", {""});
    const struct {
        int signal;
        int exitCode;
        const char* words;
    } cases[] = {{SIGINT, 130, "interrupted (SIGINT)"}, {SIGTERM, 143, "terminated (SIGTERM)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const long quitsBefore = count(hung.received(), "QUIT");
        const long whosBefore = count(hung.received(), "SITE WHO");
        const long doneQuitsBefore = count(server.received(), "QUIT");
        QProcess process;
        process.start(ZEFRUN_CLI_BINARY, {"run", "--sites", "done,stuck1,stuck2", "SITE WHO"});
        ASSERT_TRUE(process.waitForStarted());
        process.closeWriteChannel();
        // The signal comes once both stuck sites wait and the other has said goodbye, its
        // reply written: the sites run at once, in any order.
        ASSERT_TRUE(waitUntil([&] {
            return count(hung.received(), "SITE WHO") == whosBefore + 2 &&
                   count(server.received(), "QUIT") == doneQuitsBefore + 1;
        }));
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ::kill(pid_t(process.processId()), c.signal);
        ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
        // At most 2 s in all for the goodbyes; a little more for the process to go.
        EXPECT_LT(sinceSignal.elapsed(), 2500);
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.exitCode);
        EXPECT_EQ(count(hung.received(), "QUIT"), quitsBefore + 2);
        const Lines out = linesOf(process.readAllStandardOutput().toStdString());
        EXPECT_EQ(out, (Lines{"done: 200- SITE WHO", "done: 200-", "done: 200 Command Successful."}));
        const Lines err = linesOf(process.readAllStandardError().toStdString());
        ASSERT_FALSE(err.empty());
        const std::string summary = err.back();
        EXPECT_EQ(summary, std::string("zefrun-cli: ") + c.words +
                               "; 2 of 3 sites failed, with their exit codes: " + "stuck1 (" +
                               std::to_string(c.exitCode) + "), stuck2 (" + std::to_string(c.exitCode) + ")");
    }
    // The store is whole: the next run reads it as before.
    const ProgramResult list = cli({"list"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(linesOf(list.out).size(), 3u);
}

TEST_F(CliFleet, TheDeadlineEndsHungSitesWithQuitAndCountsThemAsTimeOuts) {
    save("fine");
    save("silent", {.port = refusing.port()});
    save("stuck", {.port = hung.port()});
    refusing.setGreeting({""});
    hung.on("SITE WHO", {""});
    QElapsedTimer took;
    took.start();
    const ProgramResult result = cli({"run", "--all", "--deadline", "3", "--json", "--timeout", "600",
                                      "--connect-timeout", "600", "SITE WHO"});
    // The bound the option promises, with a little for the process to start and go.
    EXPECT_LE(took.elapsed(), 3500);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_TRUE(hung.hasReceived("QUIT"));
    std::map<QString, QJsonObject> bySite;
    for (const QJsonObject& o : jsonLines(result.out))
        bySite[o["site"].toString()] = o;
    EXPECT_EQ(bySite["fine"]["code"].toInt(), 200);
    for (const char* name : {"silent", "stuck"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(bySite[name]["exit"].toInt(), 3);
        EXPECT_TRUE(bySite[name]["error"].toString().contains("--deadline of 3 s")) << result.out;
    }
    ASSERT_FALSE(result.err.empty());
    EXPECT_NE(
        linesOf(result.err).back().find("2 of 3 sites failed, with their exit codes: silent (3), stuck (3)"),
        std::string::npos)
        << result.err;

    // One site alone, which runs in the program's own thread, is held to it too.
    QElapsedTimer alone;
    alone.start();
    const ProgramResult one = cli({"run", "stuck", "--deadline", "2", "--timeout", "600", "SITE WHO"});
    EXPECT_LE(alone.elapsed(), 2500);
    EXPECT_EQ(one.exitCode, 3) << one.err;
    EXPECT_EQ(linesOf(one.err),
              (Lines{"zefrun-cli: site 'stuck': timed out: the run's --deadline of 2 s passed"}));
}

TEST_F(CliFleet, RetriesLogInAgainButNeverSendACommandTwice) {
    save("flaky", {.port = refusing.port()});
    // Refused twice, as a full server says so, then let in.
    int refusals = 2;
    refusing.onConnection = [&](int) {
        refusing.setGreeting(refusals-- > 0 ? ScriptedFtpServer::Reply{"421 Too many users.\r\n", 0, true}
                                            : ScriptedFtpServer::Reply{"220 ready.\r\n"});
    };
    const ProgramResult flaky = cli({"run", "flaky", "--retries", "2", "SITE WHO"});
    EXPECT_EQ(flaky.exitCode, 0) << flaky.err;
    EXPECT_EQ(refusing.connections(), 3);
    EXPECT_EQ(count(refusing.received(), "SITE WHO"), 1);

    // Too few retries: the last failure is the one told.
    refusals = 2;
    const ProgramResult tooFew = cli({"run", "flaky", "--retries", "1", "SITE WHO"});
    EXPECT_EQ(tooFew.exitCode, 3);
    EXPECT_NE(tooFew.err.find("421 Too many users."), std::string::npos) << tooFew.err;

    // A command sent and never answered is not sent again, nor is the login tried again.
    save("hangs", {.port = hung.port()});
    hung.on("SITE X", {""});
    const ProgramResult hangs = cli({"run", "hangs", "--retries", "2", "--timeout", "1", "SITE X", "SITE Y"});
    EXPECT_EQ(hangs.exitCode, 3);
    EXPECT_EQ(count(hung.received(), "SITE X"), 1);
    EXPECT_EQ(count(hung.received(), "SITE Y"), 0);
    EXPECT_EQ(hung.connections(), 1);

    // A login the site refuses is refused again: no retry.
    save("wrong", {.port = server.port()});
    server.on("PASS", {"530 Login incorrect.\r\n"});
    const ProgramResult wrong = cli({"run", "wrong", "--retries", "2", "SITE WHO"});
    EXPECT_EQ(wrong.exitCode, 3);
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(CliFleet, JobsAboveTheOpenFilesLimitRunWithinItAndSaySoOnce) {
    constexpr int kSites = 60;
    for (int i = 0; i < kSites; ++i)
        save("site" + std::to_string(i));
    server.on("SITE WHO", {"200 Command Successful.\r\n", 100});
    int most = 0;
    int active = 0;
    server.onLine = [&](const std::string& line) {
        if (line.rfind("USER ", 0) == 0) most = std::max(most, ++active);
        if (line == "QUIT") --active;
    };
    // The soft limit alone, then a soft one below a hard one, which the run raises.
    for (const char* limit : {"--nofile=64:64", "--nofile=24:96"}) {
        SCOPED_TRACE(limit);
        most = 0;
        const ProgramResult result =
            runProgram("prlimit", {limit, ZEFRUN_CLI_BINARY, "run", "--all", "--jobs", "200", "SITE WHO"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(linesOf(result.out).size(), size_t(kSites)) << result.err;
        const Lines err = linesOf(result.err);
        ASSERT_EQ(err.size(), 1u) << result.err;
        EXPECT_NE(err[0].find("--jobs 60 is more than the open-files limit of"), std::string::npos) << err[0];
        EXPECT_GT(most, 1);
        EXPECT_LT(most, kSites);
    }
}

TEST_F(CliFleet, ALineThatNeverEndsHoldsNoOtherSiteBack) {
    save("quick");
    save("endless", {.port = hung.port()});
    // More than a JSON object is held for, and no line end: the line goes on for ever.
    hung.on("SITE WHO", {"200-" + std::string(3 << 19, 'x')});
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json ? "json" : "text");
        QProcess process;
        QStringList args{"run", "--sites", "endless,quick", "SITE WHO"};
        if (json) args << "--json";
        const int before = hung.connections();
        process.start(ZEFRUN_CLI_BINARY, args);
        ASSERT_TRUE(process.waitForStarted());
        process.closeWriteChannel();
        ASSERT_TRUE(
            waitUntil([&] { return hung.connections() == before + 1 && hung.hasReceived("SITE WHO"); }));
        // The other site's reply comes out whole while the endless one still streams.
        QByteArray out;
        const QByteArray quickDone =
            json ? "{\"site\":\"quick\",\"command\":\"SITE WHO\"" : "quick: 200 Command Successful.\n";
        const QByteArray endlessBegun =
            json ? "{\"site\":\"endless\",\"command\":\"SITE WHO\",\"lines\":[\"200-xxx" : "endless: 200-xxx";
        EXPECT_TRUE(waitUntil([&] {
            out += process.readAllStandardOutput();
            return out.contains(quickDone) && out.contains(endlessBegun);
        }));
        EXPECT_EQ(process.state(), QProcess::Running);
        process.terminate();
        ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }));
        EXPECT_EQ(process.exitCode(), 143);
        if (!json) continue;
        // The endless reply in objects of at most about a mebibyte, each one whole; the
        // line they cut goes on from one to the next.
        out += process.readAllStandardOutput();
        QString line;
        int parts = 0;
        for (const QJsonObject& o : jsonLines(out.toStdString())) {
            if (o["site"] != "endless") continue;
            ++parts;
            line += o["lines"].toArray().last().toString();
            EXPECT_EQ(o["more"].toBool(), !o.contains("error"));
            EXPECT_EQ(o["partial"].toBool(), !o.contains("error"));
        }
        EXPECT_GE(parts, 2);
        EXPECT_EQ(line.left(4), "200-");
        EXPECT_EQ(line.mid(4), QString(line.size() - 4, 'x'));
    }
}
