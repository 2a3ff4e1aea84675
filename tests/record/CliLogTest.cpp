// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli and the session logs: run follows the window's "Keep Session Logs" unless
// --log or --no-log says otherwise; log SITE prints a site's lines, filtered by day and
// text, with nothing that could drive the terminal; a kill -9 in the middle of a long
// reply leaves whole lines, and the next session cuts a torn last one.
#include "../cli/CliFixture.h"
#include "StateHome.h"
#include "WaitUntil.h"
#include "core/StoreLayout.h"
#include "platform/registry/RegIniFile.h"

#include <QFileInfo>
#include <QProcess>
#include <csignal>

namespace {

// What a login leaves in the log, without timestamps. PASS stands alone because the password is
// never written, while the user name is.
const Lines kLoggedLogin = {
    "recv 220 zefrun-site (glFTPd 2.x Linux+TLS) ready.",
    "sent USER bob",
    "recv 331 Password required for bob.",
    "sent PASS",
    "recv 230-Welcome to zefrun-site",
    "recv 230- glFTPd scripted for tests",
    "recv 230 User logged in.",
};
// One command and its reply of three lines; tests that count output lines build on that three.
const Lines kLoggedWho = {"sent SITE WHO", "recv 200- SITE WHO", "recv 200-", "recv 200 Command Successful."};
const Lines kLoggedLogoff = {"sent QUIT", "recv 221- Goodbye", "recv 221"};

// Returns void because ASSERT_TRUE needs it. The file is closed when the helper ends, so its bytes
// are on disk before zefrun-cli is started to read them.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Tests write either the window's choice or whole log files, run zefrun-cli as a separate process,
// and read back its output or the log. What the two sides share is the store and the state folder,
// never memory.
class CliLog : public CliTest {
protected:
    void SetUp() override { save("mysite"); }
    // Writes the same value the window keeps, so a run can follow the window's choice with no
    // window open.
    void setKeepLogs(const char* value) {
        TRegIniFile(StoreLayout::kProgramKey)
            .WriteString(StoreLayout::kOptionsKey, StoreLayout::kKeepSessionLogsValue, value);
    }
    // One file for each day, named after it: "2027-01-04" gives 2027-01-04.log in the site's
    // folder.
    QString dayFile(const char* day) {
        return QDir(home.siteFolder("mysite")).filePath(QString(day) + ".log");
    }

    StateHome home;
};

} // namespace

TEST_F(CliLog, RunLogsTheSessionAsTheWindowDoesWithoutThePassword) {
    const ProgramResult r = cli({"run", "mysite", "SITE WHO", "--log"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(logTexts(home.todaysLog("mysite")), concat({kLoggedLogin, kLoggedWho, kLoggedLogoff}));
    // Searches the raw bytes, so the password would be found even in a line that does not parse.
    EXPECT_FALSE(fileBytes(home.todaysLog("mysite")).contains("secret"));
    // Masks out everything but the read bits of group and others; both must be clear, as the log
    // is for its owner alone.
    EXPECT_EQ(QFileInfo(home.todaysLog("mysite")).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

TEST_F(CliLog, RunFollowsTheWindowsChoiceUnlessAnOptionSaysOtherwise) {
    const struct {
        const char* stored; // nullptr: never chosen
        const char* option; // nullptr: none
        bool logged;
    } cases[] = {
        {nullptr, nullptr, false}, {"1", nullptr, true}, {"0", nullptr, false},
        {"1", "--no-log", false},  {"0", "--log", true}, {nullptr, "--log", true},
    };
    for (const auto& c : cases) {
        // The cases share one day's file, so a log left by an earlier one would look like this
        // one's.
        QFile::remove(home.todaysLog("mysite"));
        if (c.stored) setKeepLogs(c.stored);
        QStringList args{"run", "mysite", "SITE WHO"};
        if (c.option) args << c.option;
        const ProgramResult r = cli(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(QFileInfo::exists(home.todaysLog("mysite")), c.logged)
            << (c.stored ? c.stored : "-") << " " << (c.option ? c.option : "-");
    }
    // The two options contradict each other, and neither wins: the command is refused.
    const ProgramResult both = cli({"run", "mysite", "SITE WHO", "--log", "--no-log"});
    EXPECT_EQ(both.exitCode, 2);
}

TEST_F(CliLog, ManySitesAtOnceEachKeepTheirOwnLog) {
    save("other/site");
    // Two jobs for two sites let both sessions run at the same time, so a line written to the
    // wrong log would break one of the comparisons.
    const ProgramResult r = cli({"run", "--all", "--jobs", "2", "SITE WHO", "--log"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* site : {"mysite", "other/site"})
        EXPECT_EQ(logTexts(home.todaysLog(site)), concat({kLoggedLogin, kLoggedWho, kLoggedLogoff})) << site;
}

TEST_F(CliLog, ALogThatCannotBeWrittenIsSaidOnceOnStandardErrorAndTheRunGoesOn) {
    ASSERT_TRUE(QDir().mkpath(home.logs()));
    // A plain file in place of the folder makes opening the log fail for every user, root
    // included, which taking away permissions would not do.
    writeFile(home.siteFolder("mysite"), "a file where the folder goes");
    const ProgramResult r = cli({"run", "mysite", "SITE WHO", "SITE WHO", "--log"});
    EXPECT_EQ(r.exitCode, 0);
    const Lines err = linesOf(r.err);
    // Two commands would give many chances to complain, yet a single line is expected.
    ASSERT_EQ(err.size(), 1u) << r.err;
    EXPECT_NE(err[0].find("site 'mysite': The session log could not be opened"), std::string::npos) << err[0];
    // Both replies are printed in full, three lines each.
    EXPECT_EQ(linesOf(r.out).size(), 6u) << r.out;
}

TEST_F(CliLog, LogPrintsTheSitesLinesOldestFirstFilteredByDayAndText) {
    // The days are written as 4, 5 and 3, so oldest first cannot come out right just from the
    // order in which the files were made.
    writeFile(dayFile("2027-01-04"), "2027-01-04T23:59:59.999+01:00 sent SITE WHO\n"
                                     "2027-01-04T23:59:59.999+01:00 recv 200 Nobody here\n");
    // Holds two lines that must not be printed: one that is no log line, and a last one without
    // its newline, as a cut write leaves it.
    writeFile(dayFile("2027-01-05"), "2027-01-05T08:00:00.000+01:00 sent SITE NUKE old 3 bad\n"
                                     "not a log line\n"
                                     "2027-01-05T08:00:00.100+01:00 recv 200 Nuked.\n"
                                     "2027-01-05T08:00:00.200+01:00 recv 200 tor");
    writeFile(dayFile("2027-01-03"), "2027-01-03T12:00:00.000+01:00 note Disconnected\n");
    // Its line looks valid, but the name is not that of a day, so the file must be passed over.
    writeFile(QDir(home.siteFolder("mysite")).filePath("notes.txt"),
              "2027-01-05T08:00:00.000+01:00 recv x\n");
    const Lines all = {
        "2027-01-03T12:00:00.000+01:00 note Disconnected",
        "2027-01-04T23:59:59.999+01:00 sent SITE WHO",
        "2027-01-04T23:59:59.999+01:00 recv 200 Nobody here",
        "2027-01-05T08:00:00.000+01:00 sent SITE NUKE old 3 bad",
        "2027-01-05T08:00:00.100+01:00 recv 200 Nuked.",
    };
    // Both limits include their own day: since and until 2027-01-04 together give the two lines of
    // that day. The search ignores letter case, so "nuke" finds "NUKE" and "Nuked". Finding
    // nothing is no error: exit code 0 and no output.
    const struct {
        QStringList options;
        Lines lines;
    } cases[] = {
        {{}, all},
        {{"--since", "2027-01-04"}, Lines(all.begin() + 1, all.end())},
        {{"--until", "2027-01-04"}, Lines(all.begin(), all.begin() + 3)},
        {{"--since", "2027-01-04", "--until", "2027-01-04"}, Lines(all.begin() + 1, all.begin() + 3)},
        {{"--grep", "nuke"}, {all[3], all[4]}},
        {{"--grep", "SITE", "--since=2027-01-05"}, {all[3]}},
        {{"--since", "2027-02-01"}, {}},
    };
    for (const auto& c : cases) {
        const ProgramResult r = cli(QStringList{"log", "mysite"} + c.options);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(linesOf(r.out), c.lines) << c.options.join(' ').toStdString();
        EXPECT_EQ(r.err, "");
    }
    // The saved site's name in another letter case finds its folder.
    EXPECT_EQ(linesOf(cli({"log", "MYSITE"}).out), all);
}

TEST_F(CliLog, LogSendsNothingThatCouldDriveTheTerminal) {
    // The literal is split because a hex escape takes in every hex digit after it: \x07 followed
    // directly by "b" would be read as one number. The line holds ESC, BEL, the two-byte character
    // U+009B and DEL.
    writeFile(dayFile("2027-01-05"), "2027-01-05T08:00:00.000+01:00 recv 200 a\x1b]0;owned\x07"
                                     "b\xc2\x9b"
                                     "2Jc\x7f"
                                     "d caf\xc3\xa9\n");
    const ProgramResult r = cli({"log", "mysite"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Only the control characters go. The rest of the sequence stays as harmless text, and the é
    // survives although its bytes are above 127 like those of U+009B.
    EXPECT_EQ(r.out, "2027-01-05T08:00:00.000+01:00 recv 200 a]0;ownedb2Jcd caf\xc3\xa9\n");
}

TEST_F(CliLog, LogRefusesWhatItCannotRead) {
    // Month 13 has the right shape, so the day must be checked as a date and not only by its
    // pattern.
    const struct {
        QStringList args;
        const char* says;
    } cases[] = {
        {{"log", "nosuchsite"}, "site 'nosuchsite': no session log is kept"},
        {{"log", "mysite", "--since", "2027-13-01"}, "--since needs a day written YYYY-MM-DD"},
        {{"log", "mysite", "--until", "yesterday"}, "--until needs a day written YYYY-MM-DD"},
        {{"log"}, "log takes one site name"},
        {{"log", "mysite", "--log"}, "--log does not go with log"},
        {{"run", "mysite", "SITE WHO", "--grep", "x"}, "--grep does not go with run"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = cli(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // A refused command prints nothing to standard output, so a script reading it never takes
        // an error for log lines.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliLog, AKillDuringAMillionLineReplyLeavesWholeLinesAndTheNextSessionCutsATornOne) {
    constexpr int kLines = 1'000'000;
    std::string big;
    // The longest line, number 1000000, takes 18 bytes with its line end, so 20 for each is enough
    // and the string never has to grow.
    big.reserve(size_t(kLines) * 20);
    for (int i = 1; i <= kLines; ++i)
        big += "200-line " + std::to_string(i) + "\r\n";
    big += "200 done\r\n";
    server.on("SITE BIG", {big});
    QProcess child;
    child.start(ZEFRUN_CLI_BINARY, {"run", "mysite", "SITE BIG", "--log"});
    ASSERT_TRUE(child.waitForStarted());
    const QString log = home.todaysLog("mysite");
    // Well into the reply: a few MB of its lines in the log.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Read and thrown away, so the reply does not pile up in this process while it waits.
            child.readAllStandardOutput();
            // A log line here takes about 50 bytes, so this is roughly 80,000 lines: far into the
            // reply and far from its end.
            return QFileInfo(log).size() > 4'000'000;
        },
        60000));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit);

    const QByteArray bytes = fileBytes(log);
    // The offset just after the last newline. With no newline lastIndexOf gives -1, so this
    // becomes 0 and the whole file counts as torn.
    const qsizetype end = bytes.lastIndexOf('\n') + 1;
    const QByteArray tail = bytes.mid(end);
    const std::vector<LogLine> lines = logLines(log);
    const auto big0 =
        std::find_if(lines.begin(), lines.end(), [](const LogLine& l) { return l.text == "SITE BIG"; });
    ASSERT_NE(big0, lines.end());
    int expected = 1;
    // The numbers must run on from 1 without a gap. When the loop ends, expected is the number of
    // the first line not completely written.
    for (auto it = big0 + 1; it != lines.end(); ++it, ++expected) {
        if (it + 1 == lines.end() && !tail.isEmpty()) break; // the torn piece, below
        ASSERT_EQ(it->text, "200-line " + std::to_string(expected)) << "line " << (it - lines.begin());
        ASSERT_EQ(it->direction, LogDirection::Received);
    }
    // Shows that the kill struck within the reply, without which the test would prove nothing.
    EXPECT_LT(expected, kLines);
    // A write the kill cut short tears only the last line: the start of the next one.
    const std::string next = "recv 200-line " + std::to_string(expected);
    if (!tail.isEmpty()) {
        // The timestamp and its space take 30 bytes. A shorter piece ends inside them and cannot
        // be compared; a longer one must be the beginning of the next line, as "recv 200-li" would
        // be. rfind with position 0 tests for a prefix.
        EXPECT_TRUE(tail.size() < 30 || next.rfind(tail.mid(30).toStdString(), 0) == 0) << tail.toStdString();
    }

    server.on("SITE BIG", {"200 small\r\n"});
    ASSERT_EQ(cli({"run", "mysite", "SITE WHO", "--log"}).exitCode, 0);
    const QByteArray after = fileBytes(log);
    // The next session may remove the torn piece but must leave each byte before it as it was.
    EXPECT_TRUE(after.startsWith(bytes.left(end)));
    EXPECT_TRUE(after.endsWith('\n'));
    // New text joined to a torn piece would give a line that cannot be parsed, and that is looked
    // for here.
    for (const LogLine& line : logLines(log))
        ASSERT_EQ(line.text.rfind("UNPARSED", 0), std::string::npos) << line.text;
    EXPECT_EQ(logTexts(log).back(), "recv 221");
}
