// SPDX-License-Identifier: GPL-3.0-or-later
// --site NAME in the real window: the site picked as a pick from the list picks it, any
// letter case; an unknown name is told in the status bar, with no box and no site loaded.
#include "app/StartSite.h"
#include "QtPrinting.h"
#include "form/FormHarness.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(StartSite, PicksTheNamedSiteOrSaysTheNameIsUnknown) {
    const struct {
        const char* name;
        const char* host; // loaded into the field and the connection; empty: none
        const char* message;
    } cases[] = {
        {"Staff", "staff.example", ""},
        {"STAFF", "staff.example", ""},
        {"Other", "other.example", ""},
        {"Nobody", "", "Unknown site \"Nobody\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormHarness h(false);
        {
            TRegIniFile sites("Kolvenbra\\SiTES");
            sites.WriteString("Staff", "HostName", "staff.example");
            sites.WriteString("Other", "HostName", "other.example");
        }
        h->RefreshSiteList();
        PickSiteAtStart(h.form(), c.name);
        EXPECT_EQ(h->Hostname->text(), QString(c.host));
        EXPECT_EQ(QString::fromStdString(h->FTP->Host), QString(c.host));
        EXPECT_EQ(h->MessagePanel()->text(), QString(c.message));
        EXPECT_EQ(h->StatePanel()->text(), QString("OFFLINE"));
        EXPECT_TRUE(h.dialogs().shown().empty());
    }
}
