// SPDX-License-Identifier: GPL-3.0-or-later
// The manual page says what the program does: every option zefrun-cli --help lists has
// its place in the page, and each action's synopsis names the options it takes.
#include "CliFixture.h"

#include <QFile>
#include <regex>
#include <set>

namespace {

// The page's text with roff's escaped hyphens as hyphens.
std::string manPage() {
    QFile file(QStringLiteral(ZEFRUN_SOURCE_DIR) + "/docs/man/zefrun-cli.1");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return std::regex_replace(file.readAll().toStdString(), std::regex(R"(\\-)"), "-");
}

std::set<std::string> optionsIn(const std::string& text) {
    std::set<std::string> options;
    const std::regex option("--[a-z][a-z-]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    return options;
}

// The synopsis lines of one action, from its line to the next break.
std::string synopsisOf(const std::string& page, const std::string& action) {
    const std::size_t start = page.find(".B zefrun-cli " + action + "\n");
    if (start == std::string::npos) return {};
    return page.substr(start, page.find(".br", start) - start);
}

} // namespace

using CliDocs = CliTest;

TEST_F(CliDocs, EveryOptionOfTheHelpIsInTheManualPage) {
    const ProgramResult help = cli({"--help"});
    ASSERT_EQ(help.exitCode, 0);
    const std::string page = manPage();
    for (const std::string& option : optionsIn(help.out))
        EXPECT_NE(page.find(option), std::string::npos) << option;
}

TEST_F(CliDocs, EachSynopsisNamesTheOptionsOfItsAction) {
    const std::string page = manPage();
    const struct {
        const char* action;
        std::vector<std::string> options;
    } cases[] = {
        {"site add",
         {"--host", "--port", "--user", "--security", "--password-stdin", "--trust-fingerprint",
          "--master-password-file", "--master-password-command"}},
        {"site set",
         {"--host", "--port", "--user", "--security", "--password-stdin", "--master-password-file",
          "--master-password-command"}},
        {"list", {"--sites", "--exclude", "--json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        const std::set<std::string> named = optionsIn(synopsisOf(page, c.action));
        for (const std::string& option : c.options)
            EXPECT_TRUE(named.count(option)) << option;
    }
}
