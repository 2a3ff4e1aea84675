// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli run --all and --sites: each site on its own connection, at most --jobs at
// once, lines prefixed with the site and never torn, the worst exit code, a summary.
#include "CliFixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>
#include <regex>

namespace {

// Runs the same commands on several saved sites and checks what comes back from each. A test saves
// sites on server, or on failing when one of them should be refused, calls cli with --all or
// --sites, and sorts the mixed output by site: replyTo builds the lines a site should give to a
// command with no scripted reply, and linesOf picks that site's lines out. Order is checked within
// a site only, as sites that run together may finish in any order. Several tests also count all
// lines, because linesOf would drop one with an unknown prefix unnoticed.
Lines replyTo(const std::string& site, const std::string& command) {
    return {site + ": 200- " + command, site + ": 200-", site + ": 200 Command Successful."};
}

// The lines of one site, without their prefix changed, in the order they came.
Lines linesOf(const Lines& all, const std::string& site) {
    Lines mine;
    std::copy_if(all.begin(), all.end(), std::back_inserter(mine),
                 [&](const std::string& l) { return l.rfind(site + ": ", 0) == 0; });
    return mine;
}

} // namespace

class CliManySites : public CliTest {
protected:
    // A second scripted server with its own replies and its own record of what it received. A site
    // gets there by being saved with failing.port(), while the others stay on server.
    ScriptedFtpServer failing;
};

TEST_F(CliManySites, AllRunsEverySiteAndPrefixesItsLines) {
    for (const char* name : {"alpha", "beta", "gamma"})
        save(name);
    const ProgramResult result = cli({"run", "--all", "SITE WHO", "SITE USERS"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const Lines out = linesOf(result.out);
    EXPECT_EQ(out.size(), 18u) << result.out;
    for (const char* name : {"alpha", "beta", "gamma"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesOf(out, name), concat({replyTo(name, "SITE WHO"), replyTo(name, "SITE USERS")}));
    }
    EXPECT_EQ(server.connections(), 3);
    EXPECT_EQ(std::count(server.received().begin(), server.received().end(), "QUIT"), 3);
}

TEST_F(CliManySites, SitesRunsOnlyThoseNamedAndRefusesAnUnknownOneBeforeAnyLogin) {
    for (const char* name : {"alpha", "beta", "gamma"})
        save(name);
    // Names match without regard to case, and the lines carry the name as saved, gamma.
    const ProgramResult some = cli({"run", "--sites", "GAMMA,alpha", "SITE WHO"});
    EXPECT_EQ(some.exitCode, 0) << some.err;
    const Lines out = linesOf(some.out);
    EXPECT_EQ(linesOf(out, "gamma"), replyTo("gamma", "SITE WHO"));
    EXPECT_EQ(linesOf(out, "alpha"), replyTo("alpha", "SITE WHO"));
    EXPECT_EQ(out.size(), 6u);

    // A comma within a name is written "\,".
    save("one,two");
    const ProgramResult comma = cli({"run", "--sites", "one\\,two,beta", "SITE WHO"});
    EXPECT_EQ(comma.exitCode, 0) << comma.err;
    EXPECT_EQ(linesOf(linesOf(comma.out), "one,two"), replyTo("one,two", "SITE WHO"));
    EXPECT_EQ(linesOf(comma.out).size(), 6u);

    // The two runs above connected already, so the refused ones are measured against this count.
    // alpha is a good name in the first three rows, and must still not be logged in to before the
    // whole command line has been checked.
    const int before = server.connections();
    for (const QStringList& args :
         {QStringList{"run", "--sites", "alpha,omega", "SITE WHO"},
          QStringList{"run", "--sites", "alpha,,beta", "SITE WHO"},
          QStringList{"run", "--all", "--sites", "alpha", "SITE WHO"},
          QStringList{"run", "--all", "--jobs", "0", "SITE WHO"}, QStringList{"run", "--all"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProgramResult refused = cli(args);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(linesOf(refused.err).size(), 1u) << refused.err;
    }
    EXPECT_EQ(server.connections(), before);
}

TEST_F(CliManySites, EndsWithTheWorstCodeAndSumsUpTheFailures) {
    save("alpha");
    save("beta", {.port = failing.port()});
    save("gamma", {.port = 1});
    save("delta");
    damagePassword("delta");
    failing.on("SITE WHO", {"550 Permission denied.\r\n"});
    // Each row adds one more failing site. Worst does not mean the highest number: the last row
    // has failures with 1, 3 and 2 and must end with 2, so 2 outranks 3, and 3 outranks 1.
    const struct {
        const char* name;
        QStringList sites;
        int exitCode;
    } cases[] = {
        {"a command failed", {"alpha", "beta"}, 1},
        {"no connection", {"alpha", "beta", "gamma"}, 3},
        {"a password", {"alpha", "beta", "gamma", "delta"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = cli({"run", "--sites", c.sites.join(','), "SITE WHO"});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        const Lines err = linesOf(result.err);
        ASSERT_FALSE(err.empty());
        // One line for each failed site, then the summary, naming each failed site with its code.
        EXPECT_EQ(err.size(), size_t(c.sites.size())) << result.err;
        // Every site but alpha fails, so the last row expects "3 of 4".
        EXPECT_NE(
            err.back().find(std::to_string(c.sites.size() - 1) + " of " + std::to_string(c.sites.size())),
            std::string::npos)
            << err.back();
        // beta keeps its own code 1 here even when the run ends with 3 or 2.
        EXPECT_NE(err.back().find("beta (1)"), std::string::npos) << err.back();
        EXPECT_EQ(err.back().find("alpha"), std::string::npos) << err.back();
        EXPECT_EQ(linesOf(linesOf(result.out), "alpha"), replyTo("alpha", "SITE WHO"));
    }
}

TEST_F(CliManySites, QuietLeavesOutTheSummaryButNotTheSitesOwnLines) {
    save("alpha");
    save("beta", {.port = failing.port()});
    failing.on("SITE WHO", {"550 Permission denied.\r\n"});
    for (const char* quiet : {"--quiet", "-q"}) {
        const ProgramResult result = cli({"run", "--all", quiet, "SITE WHO"});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(linesOf(result.err), (Lines{"zefrun-cli: site 'beta': SITE WHO: 550 Permission denied."}));
    }
}

TEST_F(CliManySites, KeepGoingWorksForEachSite) {
    save("alpha");
    save("beta", {.port = failing.port()});
    failing.on("SITE NUKE", {"550 Permission denied.\r\n"});
    for (const bool keepGoing : {false, true}) {
        SCOPED_TRACE(keepGoing);
        QStringList args{"run", "--all", "SITE NUKE x", "SITE WHO"};
        if (keepGoing) args << "--keep-going";
        // received() keeps growing over both rounds. The + 2 below skips this round's USER and
        // PASS.
        const size_t before = failing.received().size();
        const ProgramResult result = cli(args);
        EXPECT_EQ(result.exitCode, 1);
        const Lines out = linesOf(result.out);
        EXPECT_EQ(linesOf(out, "alpha"),
                  concat({replyTo("alpha", "SITE NUKE x"), replyTo("alpha", "SITE WHO")}));
        const Lines sent(failing.received().begin() + long(before) + 2, failing.received().end());
        const Lines expected =
            keepGoing ? Lines{"SITE NUKE x", "SITE WHO", "QUIT"} : Lines{"SITE NUKE x", "QUIT"};
        EXPECT_EQ(sent, expected);
    }
}

TEST_F(CliManySites, NoMoreSitesAtOnceThanJobs) {
    int active = 0;
    int most = 0;
    // USER opens a session and QUIT ends it, so active counts the sites logged in at the moment
    // and most keeps the peak.
    server.onLine = [&](const std::string& line) {
        if (line.rfind("USER ", 0) == 0) most = std::max(most, ++active);
        if (line == "QUIT") --active;
    };
    server.on("SITE WHO", {"200 Command Successful.\r\n", 300});
    for (int i = 0; i < 5; ++i)
        save("site" + std::to_string(i));
    const ProgramResult result = cli({"run", "--all", "--jobs", "2", "SITE WHO"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(linesOf(result.out).size(), 5u);
    // Equality checks both sides: not more than --jobs, and with five sites the two places really
    // used at once.
    EXPECT_EQ(most, 2);
}

TEST_F(CliManySites, LinesOfSitesAtOnceAreNeverTorn) {
    std::string reply;
    constexpr int kLines = 3000;
    // About 170 KB for one site, so that the six sites' output has many chances to mix.
    for (int i = 0; i < kLines; ++i)
        reply += "200- line " + std::to_string(i) + " " + std::string(40, 'x') + "\r\n";
    server.on("SITE BIG", {reply + "200 Done.\r\n"});
    constexpr int kSites = 6;
    for (int i = 0; i < kSites; ++i)
        save("s" + std::to_string(i));
    const ProgramResult result = cli({"run", "--all", "--jobs", "6", "SITE BIG"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const Lines out = linesOf(result.out);
    ASSERT_EQ(out.size(), size_t(kSites * (kLines + 1)));
    // regex_match wants the whole line to fit, so a line with part of another in it fails. Groups
    // 1 and 2 are set for a numbered line, group 3 for the last one.
    const std::regex line("(s[0-9]): 200- line ([0-9]+) x{40}|(s[0-9]): 200 Done\\.");
    std::map<std::string, int> next;
    for (const std::string& l : out) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        if (m[1].matched) {
            // next starts at 0 for a new site. Each line must carry the number after its site's
            // last one, which catches lost, doubled and swapped lines, and the closing line must
            // come at 3000.
            EXPECT_EQ(std::stoi(m[2]), next[m[1]]++) << l;
        } else {
            EXPECT_EQ(next[m[3]], kLines) << l;
        }
    }
}

TEST_F(CliManySites, JsonGivesOneObjectASiteAndCommand) {
    save("alpha");
    save("beta", {.port = failing.port()});
    failing.on("SITE WHO", {"550- no\r\n550 Permission denied.\r\n"});
    const ProgramResult result = cli({"run", "--all", "--json", "SITE WHO", "SITE USERS", "--keep-going"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    std::map<std::string, QJsonObject> objects;
    for (const std::string& l : linesOf(result.out)) {
        QJsonParseError error;
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(l), &error).object();
        ASSERT_EQ(error.error, QJsonParseError::NoError) << l;
        // Keyed by site and command because the objects of two sites may come in either order. Two
        // with the same key would merge and miss the count of four below.
        objects[o["site"].toString().toStdString() + " " + o["command"].toString().toStdString()] = o;
    }
    ASSERT_EQ(objects.size(), 4u) << result.out;
    EXPECT_EQ(objects["alpha SITE WHO"]["code"].toInt(), 200);
    EXPECT_EQ(objects["beta SITE WHO"]["code"].toInt(), 550);
    EXPECT_EQ(objects["beta SITE WHO"]["lines"].toVariant().toStringList(),
              (QStringList{"550- no", "550 Permission denied."}));
    EXPECT_EQ(objects["beta SITE USERS"]["code"].toInt(), 200);
}
