// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the window, and of the dialogs it opens, has a name a screen reader can
// say, through Qt's own accessibility as the AT-SPI bridge reads it.
#include "AccessibleTree.h"
#include "form/FormHarness.h"
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(AccessibleNames, NoControlOfTheWindowIsUnnamed) {
    FormHarness h;
    const QStringList unnamed = unnamedControls(&h.form());
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
}

TEST(AccessibleNames, StylisedCaptionsReadNaturallyAndStayAsDesigned) {
    FormHarness h;
    auto name = [](QWidget* w) { return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name); };
    const struct {
        QWidget* control;
        QString caption; // as the design shows it
        QString name;    // as a reader says it
    } cases[] = {
        {h->bbLogin, "LOGiN", "Log in"},
        {h->bbLogoff, "LOGOFF", "Log off"},
        {h->bbNew, "&NEW", "New"},
        {h->bbSave, "&SAVE", "Save"},
        {h->bbDelete, "&DELETE", "Delete"},
        {h->SiteName, "SiTE NAME", "Site name"},
        {h->Hostname, "HOST NAME OR IP", "Host name or IP"},
        {h->LoginName, "LOGIN", "Login name"},
        {h->Port, "PORT", "Port"},
        {h->Password, "PASSWORD", "Password"},
        {h->StatePanel(), "OFFLINE", "Offline"},
        {h->Label7, "- BETA RELEASE -", "Beta release"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_EQ(name(c.control), c.name);
        QString shown;
        if (auto* b = qobject_cast<QAbstractButton*>(c.control)) shown = b->text();
        if (auto* l = qobject_cast<QLabel*>(c.control)) shown = l->text();
        if (!shown.isEmpty()) {
            EXPECT_EQ(shown, c.caption);
        }
    }
    // The state panel follows the session: "ONLINE" once logged in, "OFFLiNE" after.
    h->FTPConnect();
    EXPECT_EQ(h->StatePanel()->text(), "ONLINE");
    EXPECT_EQ(name(h->StatePanel()), "Online");
    h->FTPDisconnect();
    EXPECT_EQ(h->StatePanel()->text(), "OFFLiNE");
    EXPECT_EQ(name(h->StatePanel()), "Offline");
    // The SECURITY box: Qt names a combo box on Linux by its label relation only, its value
    // by the choice shown.
    QAccessibleInterface* security = QAccessible::queryAccessibleInterface(h->Security);
    const auto labels = security->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0].first->text(QAccessible::Name), "Security");
    EXPECT_EQ(security->text(QAccessible::Value), h->Security->currentText());
    EXPECT_EQ(h->Label8->text(), "SECURITY");
    // The tab and the bar's stylised items.
    QAccessibleInterface* tabs = QAccessible::queryAccessibleInterface(h->PageControl1->tabBar());
    EXPECT_EQ(tabs->child(0)->text(QAccessible::Name), "Site info");
    EXPECT_EQ(h->PageControl1->tabText(0), "SiTE Info");
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(h->OutLookBar);
    EXPECT_EQ(bar->child(0)->child(0)->text(QAccessible::Name), "Log in");
    EXPECT_EQ(h->OutLookBar->group(0)->item(0)->Caption(), "LOGiN");
}
