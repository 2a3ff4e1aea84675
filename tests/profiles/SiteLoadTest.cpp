// SPDX-License-Identifier: GPL-3.0-or-later
// Loading sites into the fields and the connection: picks, edits, NEW and DELETE, and
// stored values the page did not write.
#include "SiteInfoDriver.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryValue.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A snapshot of the four connection settings, so a test can compare the whole connection in one
// expectation. The defaulted comparison covers each member, so a setting added here is compared
// without further code.
struct Connection {
    std::string host;
    int port;
    std::string user, password;
    bool operator==(const Connection&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print a failed comparison as
// host:port user/password. Without it the report would show the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Connection& c) {
    return out << c.host << ":" << c.port << " " << c.user << "/" << c.password;
}

// The password is copied out of its view into a string of its own, so the snapshot stays valid
// when a later load replaces or clears the connection's password.
Connection connectionOf(TfrmMain& form) {
    return {form.FTP->Host, form.FTP->Port, form.FTP->UserID, std::string(form.FTP->Password.view())};
}

// Takes the port as the text on show, not as a number, so a blank or non-numeric port can be
// checked too. The order of the values has to follow the members of SiteFields.
SiteFields fieldsOf(TfrmMain& form) {
    return {form.SiteName->currentText(), form.Hostname->text(), form.LoginName->text(), form.Port->text(),
            form.Password->text()};
}

// Compares field by field with non-fatal expectations: one run reports each field that differs,
// and by its name.
void expectFields(TfrmMain& form, const SiteFields& want) {
    const SiteFields got = fieldsOf(form);
    EXPECT_EQ(got.name, want.name);
    EXPECT_EQ(got.host, want.host);
    EXPECT_EQ(got.login, want.login);
    EXPECT_EQ(got.port, want.port);
    EXPECT_EQ(got.password, want.password);
}

// alpha has a port other than 21, so a load that skips the port shows up against kNothing; beta
// covers a stored port equal to the default.
const SiteFields kAlpha{"alpha", "alpha-host", "aop", "2121", "asecret"};
const SiteFields kBeta{"beta", "beta-host", "bop", "21", "b"};
const Connection kAlphaConnection{"alpha-host", 2121, "aop", "asecret"};
// The connection after a restart, and also after loading a name that is not stored: the port falls
// back to 21, not to 0.
const Connection kNothing{"", 21, "", ""};

// A window on a store holding alpha and beta, restarted so nothing is loaded.
class SiteLoad : public ::testing::Test {
protected:
    // Saves both sites through the window itself, then makes a new window on the same store.
    // Without the restart the fields and the connection would still hold what typing and saving
    // left there. The dialogs are cleared last, so a test that expects none sees only its own.
    SiteLoad() {
        for (const auto& site : {kAlpha, kBeta}) {
            typeSite(h.form(), site);
            click(h->bbSave);
        }
        h.recreate();
        h.dialogs().clear();
    }
    FormHarness h;
};

} // namespace

TEST_F(SiteLoad, PickFillsTheFieldsAndTheConnection) {
    EXPECT_EQ(siteList(h.form()), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(connectionOf(h.form()), kNothing);
    // Disabled by hand first, so the check further down proves that the pick enabled it.
    h->bbLogin->setEnabled(false);
    pickSite(h.form(), "alpha");
    expectFields(h.form(), kAlpha);
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection);
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_EQ(h->focusWidget(), h->Hostname); // the pick's click moves the focus

    // The second pick runs over a loaded site, so a setting left behind from alpha would show,
    // most plainly the port going from 2121 back to 21.
    pickSite(h.form(), "beta");
    expectFields(h.form(), kBeta);
    EXPECT_EQ(connectionOf(h.form()), (Connection{"beta-host", 21, "bop", "b"}));
    EXPECT_TRUE(h.dialogs().shown().empty());
}

// Each key looks up the text typed so far. "alph" is no stored site, so the fields go blank with
// port 21; one more "a" completes alpha and loads it; an "x" after it makes "alphax" and unloads
// everything again.
TEST_F(SiteLoad, TypingANameLoadsAtEveryKeystroke) {
    h->SiteName->setFocus();
    typeInto(h->SiteName, "alph");
    expectFields(h.form(), {"alph", "", "", "21", ""});
    EXPECT_EQ(connectionOf(h.form()), kNothing);
    typeInto(h->SiteName, "a");
    expectFields(h.form(), kAlpha);
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection);
    EXPECT_EQ(h->focusWidget(), h->SiteName); // an edit leaves the focus alone

    // The name typed next is unknown, so this shows that loading a missing site enables the button
    // as well.
    h->bbLogin->setEnabled(false);
    typeInto(h->SiteName, "x");
    expectFields(h.form(), {"alphax", "", "", "21", ""});
    EXPECT_EQ(connectionOf(h.form()), kNothing);
    EXPECT_TRUE(h->bbLogin->isEnabled());
}

TEST_F(SiteLoad, TypedNameIsNeverTakenForAPick) {
    // Return and leaving the field after typing a stored name run no pick: the focus
    // stays where the user puts it and no item becomes selected.
    h->SiteName->setFocus();
    typeInto(h->SiteName, "alpha");
    QTest::keyClick(h->SiteName, Qt::Key_Return);
    // The text equals a list entry, yet the index stays -1: the values came from the edit, not
    // from a selection.
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_EQ(h->focusWidget(), h->SiteName);
    h->Port->setFocus();
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_EQ(h->focusWidget(), h->Port);
    expectFields(h.form(), kAlpha);
}

// After the restart no item is selected, so the first Down lands on alpha. The pick then moves the
// focus to Hostname, which is why the list needs the focus back before the second Down.
TEST_F(SiteLoad, ArrowKeysPickLikeTheList) {
    h->SiteName->setFocus();
    QTest::keyClick(h->SiteName, Qt::Key_Down);
    expectFields(h.form(), kAlpha);
    EXPECT_EQ(h->focusWidget(), h->Hostname);
    h->SiteName->setFocus();
    QTest::keyClick(h->SiteName, Qt::Key_Down);
    expectFields(h.form(), kBeta);
    EXPECT_EQ(connectionOf(h.form()), (Connection{"beta-host", 21, "bop", "b"}));
}

TEST_F(SiteLoad, EditedFieldsReachTheConnectionOnlyThroughALoad) {
    pickSite(h.form(), "alpha");
    typeSite(h.form(), {"", "edited-host", "eop", "990", "epw"});
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection) << "edited, not saved";

    // Picking alpha again puts the stored values back over the unsaved edits, so the save below
    // changes the host alone. The last check confirms it: port, login and password are still
    // alpha's.
    pickSite(h.form(), "alpha");
    h->Hostname->clear();
    typeInto(h->Hostname, "saved-host");
    click(h->bbSave);
    EXPECT_EQ(storedValue("alpha", "HostName"), "saved-host");
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection) << "saved, not loaded again";

    // alpha is already the selected item, but picking it once more still has to run a load; this
    // is what brings saved-host into the connection.
    pickSite(h.form(), "alpha");
    EXPECT_EQ(connectionOf(h.form()), (Connection{"saved-host", 2121, "aop", "asecret"}));
}

// NEW and loading an unknown name leave different states. NEW keeps the host and blanks the port,
// and the connection stays on alpha; the first key typed afterwards runs a load, which blanks the
// host, sets the port to 21 and resets the connection.
TEST_F(SiteLoad, NewClearsAllButTheHostAndLoadsNothing) {
    pickSite(h.form(), "alpha");
    click(h->bbNew);
    expectFields(h.form(), {"", "alpha-host", "", "", ""});
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_EQ(h->focusWidget(), h->SiteName);
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection);

    typeInto(h->SiteName, "n");
    expectFields(h.form(), {"n", "", "", "21", ""});
    EXPECT_EQ(connectionOf(h.form()), kNothing);
}

// Deleting leaves the window as NEW does: the host stays, the other fields are blank and the name
// has the focus. The connection keeps alpha's settings although the store no longer has them.
TEST_F(SiteLoad, DeleteOfAStoredSiteKeepsWhatWasLoaded) {
    pickSite(h.form(), "alpha");
    click(h->bbDelete);
    EXPECT_FALSE(siteStored("alpha"));
    EXPECT_EQ(storedValue("alpha", "HostName"), "<missing>");
    EXPECT_TRUE(siteStored("beta"));
    EXPECT_EQ(siteList(h.form()), QStringList{"beta"});
    expectFields(h.form(), {"", "alpha-host", "", "", ""});
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_EQ(h->focusWidget(), h->SiteName);
    EXPECT_EQ(connectionOf(h.form()), kAlphaConnection);
    EXPECT_TRUE(h.dialogs().shown().empty());
}

TEST_F(SiteLoad, DeleteOfAnUnknownOrEmptyNameErasesNothing) {
    storeSite("delta", "HostName", "d"); // stored from outside: the refresh lists it
    for (const QString& name : {QString("gamma"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        typeSite(h.form(), {name, "kept", "l", "1", "p"});
        // Taken after the typing and just before the click, so a difference can come only from
        // DELETE. The whole store is compared, not just the named site, to catch an erasure
        // anywhere else.
        const auto before = storeContents();
        click(h->bbDelete);
        EXPECT_EQ(storeContents(), before);
        expectFields(h.form(), {"", "kept", "", "", ""});
        EXPECT_EQ(siteList(h.form()), (QStringList{"alpha", "beta", "delta"}));
        EXPECT_TRUE(h.dialogs().shown().empty());
    }
}

// Two values are planted where such a name could lead if it were followed as a key path:
// alpha\inner, for instance, would end at the nested key below alpha. Each name must instead load
// as an unknown site and delete nothing.
TEST_F(SiteLoad, NamesWithABackslashReachNoKey) {
    TRegIniFile("Kolvenbra").WriteString("Options", "HostName", "outside");
    TRegIniFile("Kolvenbra\\SiTES\\alpha").WriteString("inner", "HostName", "nested");
    for (const char* name : {"alpha\\inner", "\\Options", "..\\Options", "\\alpha", "alpha\\", "\\"}) {
        SCOPED_TRACE(name);
        // Loads beta first in each round, so the empty connection below shows that the typed name
        // replaced it.
        pickSite(h.form(), "beta");
        typeSiteName(h.form(), name);
        expectFields(h.form(), {name, "", "", "21", ""});
        EXPECT_EQ(connectionOf(h.form()), kNothing);
        const auto before = storeContents();
        click(h->bbDelete);
        EXPECT_EQ(storeContents(), before);
    }
}

// The field shows the stored text unchanged while the connection gets a number: "abc" and "" both
// become 21, and 999999 arrives as it is. Writing to the store loads nothing, hence the new pick
// in each round.
TEST_F(SiteLoad, PortAsStoredReachesTheConnection) {
    const struct {
        const char* stored;
        int port;
    } cases[] = {{"2121", 2121}, {"abc", 21}, {"", 21}, {"65535", 65535}, {"999999", 999999}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        storeSite("alpha", "Port", c.stored);
        pickSite(h.form(), "alpha");
        EXPECT_EQ(h->FTP->Port, c.port);
        EXPECT_EQ(h->Port->text(), c.stored);
    }
}

// Aardvark is written past the window, which learns of it only when it reads the list again. The
// refresh must also leave the site just saved as the current text.
TEST_F(SiteLoad, ListShowsOutsideChangesAfterARefresh) {
    storeSite("Aardvark", "HostName", "a");
    click(h->bbNew);
    typeSite(h.form(), {"zulu", "z", "z", "21", "z"});
    click(h->bbSave);
    EXPECT_EQ(siteList(h.form()), (QStringList{"Aardvark", "alpha", "beta", "zulu"}));
    EXPECT_EQ(h->SiteName->currentText(), "zulu");
}

TEST_F(SiteLoad, PasswordOfAnotherTypeStopsTheLoadAtThatRead) {
    // The strings with NUL bytes are built with an explicit length, because a plain literal would
    // end at its first NUL and store fewer bytes.
    const struct {
        uint32_t type;
        std::string data;
    } cases[] = {{REG_DWORD, std::string("\x15\0\0\0", 4)},
                 {REG_BINARY, "\x01\x02"},
                 {REG_MULTI_SZ, std::string("a\0\0", 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        storeTyped("alpha", "PassWord", c.type, c.data);

        // A pick: the click fills three fields, then stops; the change never runs.
        h.dialogs().clear();
        // A mark: if it is still there after the pick, the load stopped before it wrote the
        // password field.
        h->Password->setText("before");
        h->bbLogin->setEnabled(false);
        pickSite(h.form(), "alpha");
        EXPECT_EQ(h.dialogs().errors(), QStringList{"Invalid data type for 'PassWord'"});
        expectFields(h.form(), {"alpha", "alpha-host", "aop", "2121", "before"});
        EXPECT_EQ(connectionOf(h.form()), kNothing);
        EXPECT_FALSE(h->bbLogin->isEnabled());

        // An edit (one keystroke): the change sets three connection settings, then stops.
        h.dialogs().clear();
        // Leaves the name one key short of alpha. The marks below are set after this line, so
        // nothing this change of text may trigger can overwrite them.
        h->SiteName->setEditText("alph");
        h->Hostname->setText("untouched");
        h->FTP->Password = SecretBytes("kept");
        typeInto(h->SiteName, "a");
        EXPECT_EQ(h.dialogs().errors(), QStringList{"Invalid data type for 'PassWord'"});
        EXPECT_EQ(connectionOf(h.form()), (Connection{"alpha-host", 2121, "aop", "kept"}));
        EXPECT_EQ(h->Hostname->text(), "untouched");
        EXPECT_FALSE(h->bbLogin->isEnabled());

        // Back to the state of kNothing. The pick in the next round does not touch the connection,
        // so values left from this edit would fail its check.
        h->FTP->Host = h->FTP->UserID = "";
        h->FTP->Password.clear();
        h->FTP->Port = 21;
    }
}
