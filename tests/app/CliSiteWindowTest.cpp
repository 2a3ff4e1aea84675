// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-cli's site add and the window's SAVE write the same values, and a running window
// sees what zefrun-cli changed as it sees another window's SAVE.
#include "ProgramRun.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a form inside the test process and zefrun-cli as a process of its own, both working on
// the sites key of one store. Values are compared through a freshly opened key, or through the
// form's client and fields after a site name is typed.
const char* const kSitesPath = "Kolvenbra\\SiTES";

// The default "<missing>" tells an absent value from one stored as empty text.
std::string stored(const std::string& site, const std::string& ident) {
    return TRegIniFile(kSitesPath).ReadString(site, ident, "<missing>");
}

// setEditText emits no textEdited, so clearing loads nothing. Each key typed does: "alpha" loads
// "a", "al" and so on, and the full name comes last.
void typeSiteName(TfrmMain& form, const QString& name) {
    form.SiteName->setEditText(QString());
    QTest::keyClicks(form.SiteName->lineEdit(), name);
}

ProgramResult cli(const QStringList& args, const QByteArray& input = {}) {
    return runProgram(ZEFRUN_CLI_BINARY, args, input);
}

} // namespace

TEST(CliSiteWindow, AddWritesWhatTheWindowsSaveWrites) {
    FormHarness h;
    typeSiteName(h.form(), "window");
    for (const auto& [field, text] : {std::pair{h->Hostname, "ftp.example.org"}, std::pair{h->Port, "2121"},
                                      std::pair{h->LoginName, "bob"}, std::pair{h->Password, "s3cr3t"}}) {
        // Typing the site name has already run a load that fills these fields, so each is emptied
        // before its text is typed.
        field->clear();
        QTest::keyClicks(field, text);
    }
    QTest::mouseClick(h->bbSave, Qt::LeftButton);
    ASSERT_TRUE(h.dialogs().shown().empty());
    const ProgramResult result = cli({"site", "add", "cli", "--host", "ftp.example.org", "--port", "2121",
                                      "--user", "bob", "--password-stdin"},
                                     "s3cr3t\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;

    TRegIniFile sites(kSitesPath);
    // The vectors must match in order as well as in content.
    EXPECT_EQ(sites.ReadSectionNames("cli"), sites.ReadSectionNames("window"));
    for (const auto& value : sites.ReadSectionNames("window")) {
        SCOPED_TRACE(value);
        if (value == "PassWord") {
            // The two stored passwords are compared by what they decipher to and by length, so
            // their enciphered texts need not be equal.
            EXPECT_EQ(h->SAP.DecipherString(stored("cli", value)),
                      h->SAP.DecipherString(stored("window", value)));
            EXPECT_EQ(stored("cli", value).size(), stored("window", value).size());
        } else {
            EXPECT_EQ(stored("cli", value), stored("window", value));
        }
    }
}

TEST(CliSiteWindow, ARunningWindowSeesTheChangesAtTheNextLoad) {
    FormHarness h;
    ASSERT_EQ(cli({"site", "add", "alpha", "--host", "first", "--user", "bob", "--password-stdin"}, "pw\n")
                  .exitCode,
              0);
    typeSiteName(h.form(), "alpha");
    EXPECT_EQ(h->FTP->Host, "first");
    ASSERT_EQ(cli({"site", "set", "alpha", "--host", "second", "--port", "2121"}).exitCode, 0);
    // Typing the name again triggers the reload. The set command passed only host and port, so the
    // password must still be "pw".
    typeSiteName(h.form(), "alpha");
    EXPECT_EQ(h->FTP->Host, "second");
    EXPECT_EQ(h->FTP->Port, 2121);
    EXPECT_EQ(h->Password->text(), "pw");
    ASSERT_EQ(cli({"site", "remove", "alpha"}).exitCode, 0);
    typeSiteName(h.form(), "alpha");
    // With the section gone the host falls back to its empty default instead of staying "second".
    EXPECT_EQ(h->FTP->Host, "");
}
