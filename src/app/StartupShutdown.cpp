// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's start-up and shut-down: FormCreate, the first activation, the close query.
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "core/StoreLayout.h"
#include "core/Version.h"
#include "core/sites/SitesAccessor.h"
#include "platform/dialogs/Application.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/Exception.h"
#include "platform/system/TickCount.h"
#include "platform/system/Win1252.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {
const int kHistoryKept = 10;
} // namespace

void TfrmMain::WireApp() {
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(About1, &QAction::triggered, this, [] {
        RunGuarded([] { dialogs().ShowMessage(QString(kWindowCaption) + "\nglftpd site administration"); });
    });
    // The buttons are bound to the actions; the program enables the buttons, never the actions.
    connect(bbLogin, &QPushButton::clicked, Login, &QAction::trigger);
    connect(bbLogoff, &QPushButton::clicked, Logoff, &QAction::trigger);
}

void TfrmMain::FormCreate(QObject*) {
    FActivated = false;
    setWindowTitle(kWindowCaption);
    FTP->Vendor = 2411;
    RegAccess = std::make_unique<TRegIniFile>(StoreLayout::kProgramKey);
    LoadLists();
    PageControl1->setCurrentWidget(TabSheet1);
}

void TfrmMain::LoadLists() {
    std::vector<std::string> history;
    for (int i = 0; i < CommandText->count(); ++i)
        history.push_back(toBytes(CommandText->itemText(i)));
    try {
        RegAccess->ReadSectionValues(StoreLayout::kCustomCommandsKey, history);
    } catch (const Exception& error) {
        // A value of another type must not keep the sites from loading; tell the user
        // once the window is up.
        std::string text = error.Message();
        QTimer::singleShot(0, this, [text] { ShowException(Exception(text)); });
    }
    QStringList items;
    for (const auto& line : history)
        items << fromBytes(line);
    const QString text = CommandText->currentText();
    CommandText->clear();
    CommandText->addItems(items);
    CommandText->setCurrentIndex(-1);
    CommandText->setEditText(text);

    RegAccess->OpenKey(StoreLayout::kSitesKey, true);
    RefreshSiteList();
    if (SiteName->currentIndex() >= 0) SiteNameChange(SiteName);
}

TRegIniFile& TfrmMain::Sites() {
    if (!RegAccess) RegAccess = OpenSitesAccessor(true);
    return *RegAccess;
}

void TfrmMain::FormActivate(QObject*) {
    if (FActivated) return;
    FActivated = true;
    // The delay only keeps the splash up; a window started without one has nothing to wait for.
    if (!SplashScreen) return;
    SplashScreen->raise(); // on top of the window that has just appeared
    PumpingDelay(2000);
    // A box that came up meanwhile (a setting the store could not give back) is above
    // the splash; the splash waits until it is answered.
    while (QApplication::activeModalWidget())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SplashScreen->hide();
    // Hiding it hands the activation on to another window; the event that tells of it may
    // still be on its way to the splash, so the splash goes only once that is delivered.
    SplashScreen->deleteLater();
    SplashScreen = nullptr;
}

void TfrmMain::PumpingDelay(int milliseconds) {
    const uint32_t start = GetTickCount();
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        const uint32_t elapsed = GetTickCount() - start;
        if (milliseconds <= 0 || elapsed >= uint32_t(milliseconds)) return;
        // Sleep in the event loop until a message or the deadline, instead of spinning.
        wake.start(int(uint32_t(milliseconds) - elapsed));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void TfrmMain::FormCloseQuery(QObject*, bool& CanClose) {
    // Busy while offline: a login still looking up or reaching the host, called off too.
    try {
        if (FTP->Connected() || FTP->Busy()) FTP->Disconnect();
    } catch (const EAbort&) {
        // A logoff meanwhile called this one's wait off; the session has ended all the same.
    }
    RegAccess.reset();
    while (CommandText->count() > kHistoryKept)
        CommandText->removeItem(CommandText->count() - 1);
    CanClose = true;
}
