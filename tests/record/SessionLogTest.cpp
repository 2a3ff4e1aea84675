// SPDX-License-Identifier: GPL-3.0-or-later
// The session log on its own: the lines of the client's status texts as the pane shows
// them, their times and directions, the file's place and modes, whole-line writes, a
// torn last line cut at the next open, trouble told once, and old logs removed.
#include "core/record/SessionLog.h"
#include "StateHome.h"
#include "core/record/LogFile.h"
#include "core/record/OldLogs.h"
#include "platform/ftp/StatusLines.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Source = TStatusLines::Source;

// One call of the client's OnStatusLines with received lines, pieces marked as the client marks them.
void received(SessionLog& log, const std::vector<std::string>& lines, bool joins = false,
              bool continues = false) {
    // The lines go into one buffer, and ends holds the offset just past each of them:
    // "200-first\r\n" gives 11, and the next line starts there. Line ends stay in the bytes, so a
    // piece without one is passed on as it is.
    std::string bytes;
    std::vector<std::size_t> ends;
    for (const auto& line : lines) {
        bytes += line;
        ends.push_back(bytes.size());
    }
    log.record(TStatusLines(bytes, ends, joins, continues));
}

// For a single text that is not received data: a command sent or a notice. The source given
// decides the direction word in the log.
void one(SessionLog& log, const std::string& text, Source source) {
    log.record(TStatusLines(text, source));
}

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. If
// stat fails, the zeroed struct gives 0, which matches none of the modes expected below.
mode_t modeOf(const QString& path) {
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Collects what a log tells of its trouble. The hook holds a pointer to this object, so it must
// stay in place and outlive the log that was given the hook; the tests declare it before the log.
struct Troubles {
    std::vector<std::string> said;
    std::function<void(const std::string&)> hook() {
        return [this](const std::string& text) { said.push_back(text); };
    }
};

} // namespace

TEST(SessionLog, EachLineComesWithItsDirectionAsThePaneShowsIt) {
    StateHome home;
    {
        SessionLog log(home.logs(), "glftpd", {});
        received(log, {"220 ready.\r\n"});
        one(log, "USER admin", Source::Sent);
        received(log, {"331 Password required.\r\n"});
        // The blank at the end does not reach the log: the line reads "sent PASS".
        one(log, "PASS ", Source::Sent);
        // Colour sequences vanish and the blanks and tab in front of a line are dropped. The three
        // lines of one call become three lines of the log.
        received(log, {"230-\x1b[1;31mWelcome\x1b[0m\r\n", " \t  indented\r\n", "230 in.\r\n"});
        one(log, "SITE ADDUSER bob ****** *@1.2.3.4", Source::Sent);
        // The bytes are read as Windows-1252 and logged as UTF-8: E9 becomes C3 A9, and the quotes
        // 93 and 94 become the three-byte curly ones.
        received(log, {"200 caf\xe9 \x93quoted\x94\r\n"});
        one(log, "Disconnected", Source::Notice);
    }
    EXPECT_EQ(logTexts(home.todaysLog("glftpd")),
              (std::vector<std::string>{"recv 220 ready.", "sent USER admin", "recv 331 Password required.",
                                        "sent PASS", "recv 230-Welcome", "recv indented", "recv 230 in.",
                                        "sent SITE ADDUSER bob ****** *@1.2.3.4",
                                        "recv 200 caf\xc3\xa9 \xe2\x80\x9cquoted\xe2\x80\x9d",
                                        "note Disconnected"}));
}

TEST(SessionLog, EachLineCarriesTheTimeItCameInMilliseconds) {
    StateHome home;
    // Taken before the first record, as the other is after the last, so both stamps must lie
    // between them. Equal is allowed, since a whole exchange can fit into one millisecond.
    const QDateTime before = QDateTime::currentDateTime();
    {
        SessionLog log(home.logs(), "glftpd", {});
        one(log, "SITE WHO", Source::Sent);
        received(log, {"200 OK\r\n"});
    }
    const QDateTime after = QDateTime::currentDateTime();
    const auto lines = logLines(home.todaysLog("glftpd"));
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_GE(line.when.toMSecsSinceEpoch(), before.toMSecsSinceEpoch());
        EXPECT_LE(line.when.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
        EXPECT_EQ(line.when.offsetFromUtc(), before.offsetFromUtc());
    }
    // The stamp is 29 characters: 23 for the date and the time to the millisecond, 6 for the
    // offset, as in +01:00.
    const QByteArray first = fileBytes(home.todaysLog("glftpd")).left(29);
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d$")
                    .match(QString::fromLatin1(first))
                    .hasMatch())
        << first.toStdString();
}

TEST(SessionLog, ALongLineInPiecesIsOneLineOfTheLog) {
    StateHome home;
    const std::string a(70000, 'a'), b(1000, 'b');
    {
        SessionLog log(home.logs(), "glftpd", {});
        // The last piece has no line end and is marked as continuing, so the log has to hold it
        // back, while the whole line before it is written at once.
        received(log, {"200-first\r\n", "200-" + a}, false, true);
        // Nothing of the line under way is written before its end is known.
        EXPECT_EQ(logTexts(home.todaysLog("glftpd")), std::vector<std::string>{"recv 200-first"});
        // The first piece joins the one held back. The result is one line of 4 + 70000 + 1000
        // characters after "recv ", with the blanks before the line end gone.
        received(log, {b + "  \r\n", "200 end\r\n"}, true, false);
    }
    EXPECT_EQ(logTexts(home.todaysLog("glftpd")),
              (std::vector<std::string>{"recv 200-first", "recv 200-" + a + b, "recv 200 end"}));
}

TEST(SessionLog, FolderAndFileAreTheOwnersAlone) {
    StateHome home;
    {
        // The slash must not make a folder "my" with "site" inside: the name is escaped into a
        // single folder.
        SessionLog log(home.logs(), "my/site", {});
        one(log, "QUIT", Source::Sent);
    }
    const QString file = home.todaysLog("my/site");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_EQ(QFileInfo(file).dir().dirName(), "my%2Fsite");
    EXPECT_EQ(modeOf(home.logs()), 0700u);
    EXPECT_EQ(modeOf(home.siteFolder("my/site")), 0700u);
    EXPECT_EQ(modeOf(file), 0600u);
}

TEST(SessionLog, SiteNamesBecomeFolderNamesOfTheirOwn) {
    // An escape is a percent sign and two upper-case hex digits. The percent sign is escaped too,
    // so a site named "a%2Fb" cannot share the folder of "a/b". A dot is escaped only in front,
    // which keeps ".." from naming the parent folder and the others from being hidden.
    const struct {
        std::string site;
        QString folder;
    } cases[] = {
        {"glftpd", "glftpd"},     {"My Site", "My Site"},
        {"a/b", "a%2Fb"},         {"a\\b", "a%5Cb"},
        {"50%", "50%25"},         {"..", "%2E."},
        {".hidden", "%2Ehidden"}, {"tab\there", "tab%09here"},
        {"caf\xe9", "caf\u00e9"}, {"esc\x1b", "esc%1B"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SiteLogFolderName(c.site), c.folder) << c.site;
}

TEST(SessionLog, AFolderThatCannotBeWrittenIsToldOnceAndTheSessionGoesOn) {
    const struct {
        const char* what;
        bool readOnly; // the logs folder read-only; else a file where the site's folder goes
    } cases[] = {{"read-only", true}, {"taken by a file", false}};
    for (const auto& c : cases) {
        StateHome home;
        ASSERT_TRUE(QDir().mkpath(home.logs()));
        if (c.readOnly) {
            // Without the write bit the folder can still be entered, but no site folder can be
            // made in it, hence "Permission denied".
            ASSERT_TRUE(QFile::setPermissions(home.logs(), QFile::ReadOwner | QFile::ExeOwner));
            // Root writes into a read-only folder all the same.
            if (::access(QFile::encodeName(home.logs()).constData(), W_OK) == 0) continue;
        } else {
            // A plain file stands where the folder should be, so a path through it fails with "Not
            // a directory".
            QFile taken(home.siteFolder("glftpd"));
            ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
        }
        Troubles troubles;
        {
            SessionLog log(home.logs(), "glftpd", troubles.hook());
            // Five lines meet the same trouble, yet the hook may be called once only.
            for (int i = 0; i < 5; ++i)
                received(log, {"200 line " + std::to_string(i) + "\r\n"});
        }
        ASSERT_EQ(troubles.said.size(), 1u) << c.what;
        EXPECT_NE(troubles.said[0].find("session log could not be opened"), std::string::npos)
            << troubles.said[0];
        EXPECT_NE(troubles.said[0].find(c.readOnly ? "Permission denied" : "Not a directory"),
                  std::string::npos)
            << troubles.said[0];
    }
}

TEST(SessionLog, AFullDiskIsToldOnceLeavesWholeLinesAndTheSessionGoesOn) {
    StateHome home;
    Troubles troubles;
    SessionLog log(home.logs(), "glftpd", troubles.hook());
    received(log, {"200 before\r\n"});
    const qint64 size = QFileInfo(home.todaysLog("glftpd")).size();
    // A file size limit stops writes part way, as a disk that fills up does.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
    // write fail with an error that the log can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Each line below takes 81 bytes: 29 for the stamp, 6 for " recv ", 45 for the text and 1 for
    // the newline. With room for 60, the first write stops inside the line. Only the soft limit is
    // lowered, so it can be raised again without privileges.
    small.rlim_cur = rlim_t(size + 60);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 3; ++i)
        received(log, {"200 " + std::string(40, 'x') + std::to_string(i) + "\r\n"});
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler hold for the whole process, so both are put back before anything
    // is checked.
    std::signal(SIGXFSZ, oldHandler);
    // With room again the log carries on. Nothing of the three failed lines may remain, or this
    // one would be joined to a torn piece.
    received(log, {"200 after\r\n"});
    ASSERT_EQ(troubles.said.size(), 1u);
    EXPECT_NE(troubles.said[0].find("could not be written"), std::string::npos) << troubles.said[0];
    EXPECT_EQ(logTexts(home.todaysLog("glftpd")),
              (std::vector<std::string>{"recv 200 before", "recv 200 after"}));
}

TEST(SessionLog, ATornLastLineIsCutAtTheNextOpen) {
    StateHome home;
    const QString path = QDir(home.siteFolder("glftpd")).filePath("2027-01-05.log");
    ASSERT_TRUE(QDir().mkpath(home.siteFolder("glftpd")));
    // Ends in a newline, which is what tells a whole line from the torn one written after it.
    const QByteArray whole = "2027-01-05T10:00:00.000+00:00 recv 200 whole\n";
    {
        QFile torn(path);
        ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
        torn.write(whole + "2027-01-05T10:00:00.001+00:00 recv 200 to");
    }
    LogFile file;
    // An empty answer means success. The torn piece is already gone after the open, before
    // anything is appended.
    ASSERT_EQ(file.open(path), "");
    EXPECT_EQ(fileBytes(path), whole);
    // Without the cut this would run on from the torn piece as "recv 200 tonext".
    ASSERT_EQ(file.append("next\n"), "");
    EXPECT_EQ(fileBytes(path), whole + "next\n");
}

TEST(SessionLog, TwoLogsOfOneSiteAppendSideBySide) {
    StateHome home;
    {
        // Both logs have the same file open at once and write in turn. Each write has to land at
        // the file's current end; a position kept by each log would overwrite the other's lines.
        SessionLog window(home.logs(), "glftpd", {});
        SessionLog cli(home.logs(), "glftpd", {});
        for (int i = 0; i < 100; ++i) {
            received(window, {"200 window " + std::to_string(i) + "\r\n"});
            received(cli, {"200 cli " + std::to_string(i) + "\r\n"});
        }
    }
    const auto texts = logTexts(home.todaysLog("glftpd"));
    // Stops here on a wrong count, as the loop below indexes up to 199.
    ASSERT_EQ(texts.size(), 200u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(texts[2 * i], "recv 200 window " + std::to_string(i));
        EXPECT_EQ(texts[2 * i + 1], "recv 200 cli " + std::to_string(i));
    }
}

TEST(SessionLog, LogsOlderThanTheDaysKeptGoAtStart) {
    StateHome home;
    // A fixed day makes the border exact: 90 days before it is 2026-10-07, which stays, and
    // 2026-10-06 is one day too old. Names that are not a real date followed by ".log" stay
    // whatever their age, such as month 13 or a ".bak" ending.
    const QDate today(2027, 1, 5);
    const struct {
        QString site, name;
        bool stays;
    } files[] = {
        {"a", "2027-01-05.log", true},     {"a", "2026-10-07.log", true}, {"a", "2026-10-06.log", false},
        {"b", "2025-01-01.log", false},    {"b", "notes.txt", true},      {"b", "2025-13-01.log", true},
        {"b", "2025-01-01.log.bak", true},
    };
    for (const auto& f : files) {
        QDir().mkpath(QDir(home.logs()).filePath(f.site));
        QFile file(QDir(home.logs()).filePath(f.site + "/" + f.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(RemoveOldSessionLogs(home.logs(), 90, today), 2);
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(QDir(home.logs()).filePath(f.site + "/" + f.name)), f.stays)
            << f.site.toStdString() << "/" << f.name.toStdString();
    // Zero days kept means no removal at all, even with the day moved ten years on.
    EXPECT_EQ(RemoveOldSessionLogs(home.logs(), 0, today.addYears(10)), 0);
}

TEST(LogLine, ParsesWhatItWritesAndNothingElse) {
    // The borders are here in pairs: +14:00 is the farthest offset taken and +14:10 is refused. A
    // line that ends right after "recv" counts as an empty text, while a direction run together
    // with its text does not parse.
    const struct {
        std::string line;
        bool parses;
        LogDirection direction;
        std::string text;
    } cases[] = {
        {"2027-01-05T14:03:07.512+01:00 sent SITE WHO", true, LogDirection::Sent, "SITE WHO"},
        {"2027-01-05T14:03:07.512-05:30 recv 200 OK", true, LogDirection::Received, "200 OK"},
        {"2027-01-05T14:03:07.512+00:00 note Disconnected", true, LogDirection::Notice, "Disconnected"},
        {"2027-01-05T14:03:07.512+00:00 recv ", true, LogDirection::Received, ""},
        {"2027-01-05T14:03:07.512+00:00 recv", true, LogDirection::Received, ""},
        {"2027-01-05T14:03:07.512+14:00 recv far east", true, LogDirection::Received, "far east"},
        {"2027-01-05T14:03:07.512+14:10 recv beyond any zone", false, {}, ""},
        {"2027-01-05T14:03:07.512+00:60 recv no such minute", false, {}, ""},
        {"2027-01-05T14:03:07.512+00:00 xmit SITE WHO", false, {}, ""},
        {"2027-01-05T14:03:07+00:00 sent SITE WHO", false, {}, ""},
        {"2027-02-30T14:03:07.512+00:00 sent SITE WHO", false, {}, ""},
        {"2027-01-05 14:03:07.512+00:00 sent SITE WHO", false, {}, ""},
        {"2027-01-05T14:03:07.512+0100 sent SITE WHO", false, {}, ""},
        {"2027-01-05T14:03:07.512+01:00 sentSITE WHO", false, {}, ""},
        {"", false, {}, ""},
    };
    for (const auto& c : cases) {
        const auto parsed = ParseLogLine(c.line);
        ASSERT_EQ(parsed.has_value(), c.parses) << c.line;
        // A refused line has no direction or text to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->direction, c.direction) << c.line;
        EXPECT_EQ(parsed->text, c.text) << c.line;
    }
    const QDateTime when(QDate(2027, 1, 5), QTime(14, 3, 7, 512), QTimeZone(3600));
    EXPECT_EQ(LogStamp(when), "2027-01-05T14:03:07.512+01:00");
    // Equality of QDateTime compares the instant and not the offset; the offset is covered by the
    // stamp's text above.
    EXPECT_EQ(ParseLogLine(LogStamp(when) + " sent x")->when, when);
}
