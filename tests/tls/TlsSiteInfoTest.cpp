// SPDX-License-Identifier: GPL-3.0-or-later
// The "Security" drop-down of the "SiTE Info" page: where it sits, what picking, typing,
// NEW and SAVE do with it, and a stored value the program cannot use.
#include "TlsWindow.h"
#include "form/SiteInfoDesign.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Checks the security drop-down in three places that can differ: the text shown, the setting held
// by the FTP client and the value stored for the site. Picking a site brings all three together,
// whereas NEW and a change in the drop-down leave the client as it was. SAVE changes the store,
// and the client follows at the next load. The first test is about layout alone and compares the
// two added controls with the designed ones on the page.
TEST(TlsSiteInfo, SecurityFieldSitsInFreeSpaceOfThePage) {
    FormHarness h;
    EXPECT_EQ(h->Label8->text(), "SECURITY");
    EXPECT_EQ(h->Security->objectName(), "Security");
    QStringList items;
    for (int i = 0; i < h->Security->count(); ++i)
        items << h->Security->itemText(i);
    EXPECT_EQ(items, (QStringList{"None", "Explicit", "Implicit"}));

    // The casts give both pointers one common type, which the braced list needs.
    for (QWidget* added : {static_cast<QWidget*>(h->Label8), static_cast<QWidget*>(h->Security)}) {
        SCOPED_TRACE(added->objectName().toStdString());
        EXPECT_EQ(added->parentWidget(), h->TabSheet1);
        EXPECT_TRUE(added->isVisible());
        EXPECT_TRUE(h->TabSheet1->rect().contains(added->geometry()));
        // A designed control that cannot be found ends the test, since a missing one would
        // otherwise count as not overlapping.
        for (const DesignedControl& designed : SiteInfoDesign()) {
            auto* control = h->TabSheet1->findChild<QWidget*>(designed.name);
            ASSERT_NE(control, nullptr) << designed.name;
            EXPECT_FALSE(added->geometry().intersects(control->geometry())) << designed.name;
        }
    }
}

TEST(TlsSiteInfo, PickingASiteLoadsItsSecurity) {
    const struct {
        const char* name;
        std::optional<std::string> stored;
        QString shown;
        TFtpSecurity client;
    } cases[] = {
        {"saved before the value existed", std::nullopt, "None", TFtpSecurity::None},
        {"none", "None", "None", TFtpSecurity::None},
        {"explicit", "Explicit", "Explicit", TFtpSecurity::Explicit},
        {"implicit", "Implicit", "Implicit", TFtpSecurity::Implicit},
        {"letter case as typed by hand", "iMPLICIT", "Implicit", TFtpSecurity::Implicit},
    };
    // One window serves all cases, so values left by the previous site are present at each pick.
    TlsWindow w;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.storeSite(c.name, c.stored);
        // Load another security first, so the pick has something to change.
        w.h->FTP->Security = c.client == TFtpSecurity::None ? TFtpSecurity::Implicit : TFtpSecurity::None;
        w.h->Security->setCurrentText(c.shown == "None" ? "Implicit" : "None");
        w.pick(c.name);
        EXPECT_EQ(w.h->Security->currentText(), c.shown);
        EXPECT_EQ(w.h->FTP->Security, c.client);
    }
    EXPECT_TRUE(w.h.dialogs().shown().empty());
}

TEST(TlsSiteInfo, NewSitesAreOfferedTls) {
    TlsWindow w;
    w.storeSite("old", std::nullopt);
    w.pick("old");
    ASSERT_EQ(w.h->Security->currentText(), "None");
    // NEW changes the drop-down to "Explicit" although the picked site had "None"; the client
    // keeps the old site's setting until a name is typed.
    w.click(w.h->bbNew);
    EXPECT_EQ(w.h->Security->currentText(), "Explicit");
    EXPECT_EQ(w.h->FTP->Security, TFtpSecurity::None); // NEW loads nothing
    // Typing a name is what loads the fields: the client now takes over the "Explicit" that NEW
    // put in the drop-down.
    QTest::keyClicks(w.h->SiteName->lineEdit(), "fresh");
    EXPECT_EQ(w.h->Security->currentText(), "Explicit");
    EXPECT_EQ(w.h->FTP->Security, TFtpSecurity::Explicit);
}

TEST(TlsSiteInfo, SaveWritesTheChosenSecurityWithTheOtherValues) {
    TlsWindow w;
    w.storeSite("site", std::nullopt);
    w.pick("site");
    // The site has no stored security so far, so "Implicit" can only get into the store through
    // the save.
    TlsWindow::choose(w.h->Security, "Implicit");
    w.click(w.h->bbSave);
    EXPECT_EQ(TlsWindow::stored("site", "Security"), "Implicit");
    EXPECT_EQ(TlsWindow::stored("site", "HostName"), ScriptedFtpServer::host());
    // As for the other values, the connection keeps what was loaded until the next load.
    EXPECT_EQ(w.h->FTP->Security, TFtpSecurity::None);
    // Picking the same site again counts as a load and brings the saved value into the client.
    w.pick("site");
    EXPECT_EQ(w.h->FTP->Security, TFtpSecurity::Implicit);

    // A refused save writes nothing, this value included.
    w.click(w.h->bbNew);
    QTest::keyClicks(w.h->SiteName->lineEdit(), "half");
    w.click(w.h->bbSave);
    EXPECT_EQ(TlsWindow::stored("half", "Security"), "<missing>");
}

TEST(TlsSiteInfo, UnusableStoredValueIsReportedAndLoadsNothing) {
    TlsWindow w;
    w.storeSite("good", "Explicit");
    w.storeSite("bad", "Bogus");
    // Written after storeSite(), which had put the server's port there. The different port would
    // show up in the client if the site were loaded in part before the bad value is noticed.
    TRegIniFile("Kolvenbra\\SiTES").WriteString("bad", "Port", "2121");
    w.pick("good");
    // Read after the good site is loaded, because these are the values that must survive the
    // failed pick.
    const int port = w.h->FTP->Port;
    w.pick("bad");
    ASSERT_EQ(w.h.dialogs().errors().size(), 1);
    EXPECT_TRUE(w.h.dialogs().errors()[0].contains("'Bogus'")) << w.h.dialogs().errors()[0].toStdString();
    EXPECT_TRUE(w.h.dialogs().errors()[0].contains("'Security'"));
    EXPECT_EQ(w.h->FTP->Port, port);
    EXPECT_EQ(w.h->FTP->Security, TFtpSecurity::Explicit);
}
