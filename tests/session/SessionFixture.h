// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The real window next to a scripted glftpd: the FTP client pointed at the server, and
// readers for what the operator sees of the session.
#include "QtPrinting.h"
#include "ScriptedFtpServer.h"
#include "form/FormHarness.h"
#include "platform/dialogs/Application.h"
#include "platform/ftp/NMFTP.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookGroup.h"
#include "platform/outlookbar/AutoOutLookItem.h"
#include "platform/widgets/Memo.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// One window and its server; tests that need a fresh pair per case make their own.
struct SessionWindow {
    // The connection settings a loaded site gives the client, for the site named site.
    void pointAtServer(const QString& site = "glftpd") {
        h->SiteName->setEditText(site);
        h->FTP->Host = server.host();
        h->FTP->Port = server.port();
        h->FTP->UserID = "admin";
        h->FTP->Password = SecretBytes("secret");
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Clicks LOGiN or LOGOFF in the bar's "Connection" group, open at start.
    void clickBar(const QString& caption) {
        TAutoOutLookGroup* connection = h->OutLookBar->group(0);
        for (int i = 0; connection && i < connection->itemCount(); ++i) {
            if (connection->item(i)->Caption() != caption) continue;
            QTest::mouseClick(h->OutLookBar, Qt::LeftButton, {},
                              h->OutLookBar->itemRect(connection->item(i)).center());
            return;
        }
        ADD_FAILURE() << "no bar item " << caption.toStdString();
    }
    // Runs the keep-alive timer's tick as its interval ending would.
    void tick() { QMetaObject::invokeMethod(h->Timer1, "timeout"); }
    void typeCommand(const QString& text) {
        h->CommandText->setFocus();
        QTest::keyClicks(h->CommandText, text);
        QTest::keyClick(h->CommandText, Qt::Key_Return);
    }

    QStringList memo() { return h->Memo->Lines(); }
    QString state() { return h->StatePanel()->text(); }
    QString message() { return h->MessagePanel()->text(); }
    bool onOutputPage() { return h->PageControl1->currentWidget() == h->TabSheet2; }
    bool hourglass() { return QApplication::overrideCursor() != nullptr; }

    ScriptedFtpServer server;
    FormHarness h;
};

class SessionTest : public ::testing::Test, public SessionWindow {};

// What the pane shows of a login to the scripted server with the fixture's settings.
inline const QStringList kLoginLines = {
    "220 zefrun-site (glFTPd 2.x Linux+TLS) ready.",
    "USER admin",
    "331 Password required for admin.",
    "PASS",
    "230-Welcome to zefrun-site",
    "230- glFTPd scripted for tests",
    "230 User logged in.",
};
inline const QStringList kLogoffLines = {"QUIT", "221- Goodbye", "221"};
