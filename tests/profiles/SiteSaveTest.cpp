// SPDX-License-Identifier: GPL-3.0-or-later
// Saving sites from the "SiTE Info" page: what is written, the checks before, and which
// names are refused.
#include "SiteInfoDriver.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryValue.h"
#include "platform/system/Win1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Types sites into the form, presses bbSave, and compares what the store holds afterwards with the
// widgets and with the connection settings in FTP. Refusal tests take a snapshot of the store just
// before the click and expect an equal one after it, while the dialogs recorded by the harness
// show why the save stopped. Where a value must be proved to come from the store, the form is
// recreated or the site picked again first. The fields of a site run in the order name, host,
// login, port, password.
const SiteFields kSite{"glsite", "glsite-host", "siteop", "2121", "p"};

} // namespace

TEST(SiteSave, EmptyStoreStartsWithNothingLoaded) {
    FormHarness h;
    EXPECT_EQ(h->SiteName->count(), 0);
    for (QLineEdit* field : {h->Hostname, h->LoginName, h->Port, h->Password})
        EXPECT_TRUE(field->text().isEmpty()) << field->objectName().toStdString();
    // 21 is the port before a site is loaded. kSite uses 2121 instead, so a later test can tell
    // that a save left the connection alone.
    EXPECT_EQ(h->FTP->Port, 21);
    EXPECT_EQ(h->FTP->Host, "");
    EXPECT_EQ(h->FTP->UserID, "");
    EXPECT_EQ(h->FTP->Password, "");
}

TEST(SiteSave, PasswordFieldShowsAStarPerCharacter) {
    FormHarness h;
    // The euro sign is one character but three bytes in UTF-8: counted by bytes, this text would
    // show five stars instead of three.
    typeInto(h->Password, QString::fromUtf8("pw€"));
    EXPECT_EQ(h->Password->displayText(), "***");
    EXPECT_EQ(h->Password->text(), QString::fromUtf8("pw€"));
}

TEST(SiteSave, CompleteSiteIsStoredAndListed) {
    FormHarness h;
    typeSite(h.form(), kSite);
    click(h->bbSave);

    EXPECT_TRUE(h.dialogs().shown().empty());
    for (const char* ident : {"HostName", "Port", "LogIn", "PassWord"})
        EXPECT_EQ(storedType("glsite", ident), REG_SZ) << ident;
    EXPECT_EQ(storedValue("glsite", "HostName"), "glsite-host");
    EXPECT_EQ(storedValue("glsite", "Port"), "2121");
    EXPECT_EQ(storedValue("glsite", "LogIn"), "siteop");
    const std::string password = storedValue("glsite", "PassWord");
    // One character becomes 32 bytes, and the longer passwords further down give 32 as well, so
    // for these the stored size does not tell the length.
    EXPECT_EQ(password.size(), 32u);
    EXPECT_EQ(h->SAP.DecipherString(password), "p");
    EXPECT_EQ(siteList(h.form()), QStringList{"glsite"});
    EXPECT_EQ(h->SiteName->currentText(), "glsite");
    // The name stands in the box as typed text. Saving adds it to the list but does not select the
    // entry, hence the right text with index -1.
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_EQ(h->focusWidget(), h->SiteName);
    // Saving loads nothing into the connection.
    EXPECT_EQ(h->FTP->Host, "");
    EXPECT_EQ(h->FTP->Port, 21);

    h.recreate();
    EXPECT_EQ(siteList(h.form()), QStringList{"glsite"});
    EXPECT_EQ(h->SiteName->currentIndex(), -1);
    EXPECT_TRUE(h->Hostname->text().isEmpty());
}

TEST(SiteSave, ARefusedSaveShowsItsMessageAndWritesNothing) {
    // Windows-1252 has no "ł": stored, it would come back as "?", and a password would
    // silently become another one.
    const QString kNotStorable = QString::fromUtf8("pł");
    // Fields left out of a row are empty. The first gap decides the message: {"s"} lacks four
    // fields but is only told about the host, and a full row without a name only about the name.
    // The last four rows are complete, so nothing but the character check can refuse them.
    const struct {
        SiteFields typed;
        const char* message;
    } cases[] = {
        {{}, "Duh! Enter a SiteName first..."},
        {{"s"}, "Duh! Enter a HostName or IP Address first..."},
        {{"s", "", "op", "21", "pw"}, "Duh! Enter a HostName or IP Address first..."},
        {{"s", "h"}, "Duh! Enter a Login Name first..."},
        {{"s", "h", "op"}, "Duh! Enter the Port first..."},
        {{"s", "h", "op", "21"}, "Duh! Enter the password first..."},
        {{"", "h", "op", "21", "pw"}, "Duh! Enter a SiteName first..."},
        {{kNotStorable, "h", "op", "21", "pw"},
         "Duh! The SiteName holds a character that cannot be saved..."},
        {{"s", kNotStorable, "op", "21", "pw"},
         "Duh! The HostName holds a character that cannot be saved..."},
        {{"s", "h", kNotStorable, "21", "pw"},
         "Duh! The Login Name holds a character that cannot be saved..."},
        {{"s", "h", "op", "21", kNotStorable}, "Duh! The password holds a character that cannot be saved..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        FormHarness h;
        typeSite(h.form(), c.typed);
        // Taken once the form is up and filled, so that a difference can only come from the click.
        const auto before = storeContents();
        click(h->bbSave);
        EXPECT_EQ(h.dialogs().messages(), QStringList{c.message});
        EXPECT_EQ(storeContents(), before);
        EXPECT_EQ(h->SiteName->count(), 0);
        // What was typed must survive the refusal, so that the user can correct one field instead
        // of entering the site again.
        EXPECT_EQ(h->Hostname->text(), c.typed.host);
        EXPECT_EQ(h->Password->text(), c.typed.password);
    }
}

TEST(SiteSave, BlanksCountAsText) {
    FormHarness h;
    // A check that trimmed its input would take these fields for empty and refuse the save.
    typeSite(h.form(), {" ", " ", " ", "1", " "});
    click(h->bbSave);
    EXPECT_TRUE(h.dialogs().messages().isEmpty());
    EXPECT_EQ(storedValue(" ", "HostName"), " ");
    EXPECT_EQ(h->SAP.DecipherString(storedValue(" ", "PassWord")), " ");
}

TEST(SiteSave, PasswordIsStoredWholeWhateverItsBytes) {
    FormHarness h;
    typeSite(h.form(), {"zero", "h", "op", "21", ""});
    // Save until the enciphered form holds a zero byte: it must come back whole.
    std::string stored;
    QString password;
    // stored starts empty, so the body runs at least once. Each round saves another password over
    // the same site. If enciphered bytes are spread evenly, 32 of them hold a zero about one time
    // in eight, so 200 rounds are ample and the limit only stops an endless loop.
    for (int attempt = 0; stored.find('\0') == std::string::npos; ++attempt) {
        ASSERT_LT(attempt, 200);
        password = QString::fromUtf8("pé€w%1").arg(attempt);
        h->Password->clear();
        typeInto(h->Password, password);
        click(h->bbSave);
        stored = storedValue("zero", "PassWord");
    }
    EXPECT_EQ(stored.size(), 32u);
    // Emptied first, so that the text compared below must have been loaded from the store.
    h->Password->clear();
    pickSite(h.form(), "zero");
    EXPECT_EQ(h->Password->text(), password);
    EXPECT_EQ(h->FTP->Password, toBytes(password));
}

TEST(SiteSave, PasswordsAreEncipheredUnderTheKeySetting) {
    FormHarness h;
    h.destroy();
    // Written while no form exists, so the form created next starts with the setting in place.
    TRegIniFile("Kolvenbra").WriteString("Options", "CipherKey", "other key");
    h.create();
    typeSite(h.form(), kSite);
    click(h->bbSave);

    const std::string stored = storedValue("glsite", "PassWord");
    TDiamond cipher;
    cipher.SetKey("other key");
    EXPECT_EQ(cipher.DecipherString(stored), "p");
    cipher.SetKey("tarqel47");
    // The counter-check: if another key also gave the password, the match above would say nothing
    // about which key was used.
    EXPECT_NE(cipher.DecipherString(stored), "p");
    h.recreate();
    pickSite(h.form(), "glsite");
    EXPECT_EQ(h->Password->text(), "p");
}

TEST(SiteSave, NamesDifferingOnlyInCaseAreOneSite) {
    FormHarness h;
    typeSite(h.form(), {"MySite", "first-host", "one", "21", "a"});
    click(h->bbSave);
    typeSite(h.form(), {"MYSITE", "second-host", "two", "2121", "b"});
    click(h->bbSave);

    // The second save overwrites the values of the first, but the list keeps the spelling the site
    // was created with.
    EXPECT_EQ(siteList(h.form()), QStringList{"MySite"});
    EXPECT_EQ(storedValue("mysite", "HostName"), "second-host");
    EXPECT_EQ(storedValue("MySite", "LogIn"), "two");
    // Typing the name in a third spelling finds the same site and loads it into the connection.
    typeSiteName(h.form(), "mysite");
    EXPECT_EQ(h->FTP->Host, "second-host");
    EXPECT_EQ(h->FTP->Port, 2121);
}

TEST(SiteSave, NameWithABackslashIsRefused) {
    // A backslash separates the levels of a registry path, so such a name would point to a key
    // elsewhere instead of naming one site. The cases put it in the middle, at the start, after
    // dots and at the end.
    for (const char* name : {"a\\b", "\\Options", "..\\Settings", "x\\"}) {
        SCOPED_TRACE(name);
        FormHarness h;
        typeSite(h.form(), {name, "h", "op", "21", "pw"});
        const auto before = storeContents();
        click(h->bbSave);
        EXPECT_EQ(h.dialogs().messages(), QStringList{"Duh! A SiteName cannot contain a backslash..."});
        EXPECT_EQ(storeContents(), before);
        EXPECT_EQ(h->SiteName->currentText(), name);
    }
}

TEST(SiteSave, NameTheStoreCannotHoldGivesItsErrorAndWritesNothing) {
    FormHarness h;
    // Registry key names may have 255 characters, so this is the shortest name that is too long.
    const QString tooLong(256, 'n');
    typeSite(h.form(), {tooLong, "h", "op", "21", "pw"});
    const auto before = storeContents();
    click(h->bbSave);
    // The name passes the form's own checks and fails only in the store, so it is reported as an
    // error and not as one of the "Duh!" messages.
    ASSERT_EQ(h.dialogs().errors().size(), 1);
    EXPECT_TRUE(h.dialogs().errors()[0].startsWith("Failed to create key"))
        << h.dialogs().errors()[0].toStdString();
    EXPECT_EQ(storeContents(), before);
    EXPECT_EQ(h->SiteName->count(), 0);
    EXPECT_EQ(h->SiteName->currentText(), tooLong);
}
