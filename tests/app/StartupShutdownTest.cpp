// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up and shut-down order: the first activation and its delay, the close query.
#include "LiveDialog.h"
#include "QtPrinting.h"
#include "ScriptedFtpServer.h"
#include "app/SplashForm.h"
#include "form/FormHarness.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/QtDialogs.h"
#include "platform/ftp/NMFTP.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/TickCount.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(PumpingDelay, ReturnsAtOnceForNothingToWait) {
    FormHarness h(false);
    // Zero and negative spans must both return before any event is handled: the zero timer is due
    // at once, so it would set ran if the delay processed even one round of messages.
    for (int ms : {0, -1, -2000}) {
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        h->PumpingDelay(ms);
        EXPECT_FALSE(ran) << ms; // no message is processed before the first test
        // Lets the pending timer fire while ran still exists; left queued, it would write through
        // a dangling reference in a later round.
        pumpEvents();
    }
}

TEST(PumpingDelay, LastsItsTimeAcrossTheTickCounterWrapAndProcessesMessages) {
    FormHarness h(false);
    // Unsigned arithmetic: with a count of 5000 the offset is 4294962196, and their sum 4294967196
    // is 100 short of 2^32. The 300 ms wait therefore crosses the wrap about a third of the way
    // through.
    SetTickCountOffset(0u - GetTickCount() - 100); // the counter wraps 100 ms from now
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    QElapsedTimer clock;
    clock.start();
    h->PumpingDelay(300);
    // The elapsed time is in whole milliseconds and read separately from the tick counter, so one
    // millisecond of rounding is allowed.
    EXPECT_GE(clock.elapsed(), 299);
    EXPECT_TRUE(ran);
    // The offset outlives this test, so it is put back for those that follow.
    SetTickCountOffset(0);
}

TEST(Startup, FirstActivationReleasesTheSplashAndLaterOnesLeaveItAlone) {
    FormHarness h(false);
    QPointer<TSplashScreen> splash = new TSplashScreen();
    EXPECT_TRUE(splash->hasPicture());
    EXPECT_EQ(splash->size(), QSize(369, 260));
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    splash->show();
    h->setSplash(splash);

    bool nestedReturned = false;
    // Fires inside the wait of the outer FormActivate call below, which must process messages for
    // at least 50 ms for nestedReturned to become true.
    QTimer::singleShot(50, [&] {
        h->FormActivate(&h.form()); // an activation during the wait does nothing
        nestedReturned = true;
        EXPECT_FALSE(splash.isNull());
    });
    h->FormActivate(&h.form());
    EXPECT_TRUE(nestedReturned);
    // Released as a deferred delete, which the program's event loop runs; here none runs.
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return splash.isNull();
    }));
    // Nothing is expected afterwards: the splash is already deleted, and this call passes by not
    // touching it.
    h->FormActivate(&h.form());
}

TEST(Startup, ABoxShownWhileTheSplashIsUpComesAboveItAndTheSplashWaitsForIt) {
    FormHarness h(false);
    QPointer<TSplashScreen> splash = new TSplashScreen();
    splash->show();
    h->setSplash(splash);
    setDialogs(nullptr); // Qt's own boxes
    bool aboveSplash = false;
    bool splashWhileOpen = false;
    // The box of a setting the store could not give back; the first activation comes
    // while it is open, and its delay runs out meanwhile.
    whileOpen([&] { dialogs().ShowError("zefrun", "A bad setting."); },
              [&](QWidget* box) {
                  aboveSplash = box->windowFlags() & Qt::WindowStaysOnTopHint;
                  // Queued before FormActivate, so it runs during that call's wait and moves the
                  // counter ten seconds on: the delay is over while the box is still open.
                  QTimer::singleShot(0, [&] { SetTickCountOffset(10000); });
                  // The box pointer is captured by value because FormActivate may return, and this
                  // callback's parameter with it, before the 100 ms are up. The splash is looked
                  // at before Return closes the box.
                  QTimer::singleShot(100, [&, box] {
                      splashWhileOpen = !splash.isNull() && splash->isVisible();
                      QTest::keyClick(box->focusWidget(), Qt::Key_Return);
                  });
                  h->FormActivate(&h.form());
              });
    SetTickCountOffset(0);
    setDialogs(&h.dialogs());
    EXPECT_TRUE(aboveSplash);
    EXPECT_TRUE(splashWhileOpen);
    // Either state will do: a deferred delete may still be pending, which leaves the splash hidden
    // but not yet null.
    EXPECT_TRUE(!splash || !splash->isVisible());
    // Once the splash is gone, a box has nothing to come above.
    bool plain = true;
    // Built directly, since the harness's scripted dialogs are installed again by now.
    whileOpen([] { QtDialogs().ShowMessage("after"); },
              [&](QWidget* box) {
                  plain = !(box->windowFlags() & Qt::WindowStaysOnTopHint);
                  QTest::keyClick(box->focusWidget(), Qt::Key_Return);
              });
    EXPECT_TRUE(plain);
}

TEST(Shutdown, CloseCutsTheHistoryToItsFirstTen) {
    // Above, at and below the limit: 12 entries leave 10 and end at cmd9, while 3 stay 3 and end
    // at cmd2.
    for (int entries : {12, 10, 3}) {
        SCOPED_TRACE(entries);
        FormHarness h;
        for (int i = 0; i < entries; ++i)
            h->CommandText->addItem(QString("cmd%1").arg(i));
        ASSERT_TRUE(h.close());
        ASSERT_EQ(h->CommandText->count(), std::min(entries, 10));
        EXPECT_EQ(h->CommandText->itemText(0), "cmd0");
        EXPECT_EQ(h->CommandText->itemText(h->CommandText->count() - 1),
                  QString("cmd%1").arg(std::min(entries, 10) - 1));
    }
}

TEST(Shutdown, SitesKeyStaysUsableWhenACloseIsCalledOff) {
    FormHarness h;
    bool canClose = false;
    // Only the query is run, not the close, as when something else calls the close off after the
    // form has agreed to it.
    h->FormCloseQuery(&h.form(), canClose);
    EXPECT_TRUE(canClose);
    h->Sites().WriteString("after", "HostName", "x");
    EXPECT_EQ(TRegIniFile("Kolvenbra\\SiTES").ReadString("after", "HostName", ""), "x");
}

TEST(Startup, TheStoreGetsTheProgramAndSitesKeys) {
    FormHarness h;
    TRegIniFile root("");
    std::vector<std::string> keys;
    root.ReadSections(keys);
    EXPECT_EQ(keys, std::vector<std::string>{"Kolvenbra"});
    TRegIniFile program("Kolvenbra");
    program.ReadSections(keys);
    EXPECT_NE(std::find(keys.begin(), keys.end(), "SiTES"), keys.end());
}

TEST(Startup, ACustomCommandOfAnotherTypeDoesNotStopTheSitesFromLoading) {
    TempStore store;
    {
        // The store is filled before the form is constructed, because the form loads its commands
        // and sites then.
        auto reg = RegistryStore::Open(RegistryFilePath());
        auto commands = reg->CreateKey(RegistryStore::kRoot, {"Kolvenbra", "Custom Commands"});
        // The explicit length keeps the closing zero byte, which a plain literal would lose: five
        // characters and the zero make 6.
        reg->SetValue(commands, "who", 1, std::string("who=x\0", 6));
        reg->SetValue(commands, "count", 4, std::string("\1\0\0\0", 4));
        TRegIniFile("Kolvenbra\\SiTES").WriteString("mysite", "HostName", "site-host");
    }
    // Declared before the form, so it is there for an error raised during construction and
    // outlives the form.
    ScriptedDialogs script;
    TfrmMain form;
    EXPECT_EQ(form.SiteName->count(), 1);
    EXPECT_EQ(form.SiteName->itemText(0), "mysite");
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    EXPECT_EQ(form.Sites().CurrentPath(), "Kolvenbra\\SiTES");
    // The error is told once the window is up.
    EXPECT_TRUE(waitUntil([&] { return script.errors().size() == 1; }));
    EXPECT_EQ(script.errors()[0], "Invalid data type for 'count'");
}

TEST(Shutdown, AFailedLogoffKeepsTheWindowOpenAndASecondCloseSucceeds) {
    ScriptedFtpServer server;
    // The refused QUIT makes the logoff fail, and with it the first close.
    server.on("QUIT", {"500 QUIT not understood.\r\n"});
    FormHarness h;
    h->FTP->Host = server.host();
    h->FTP->Port = server.port();
    h->FTP->UserID = "admin";
    h->FTP->Password = SecretBytes("secret");
    QTest::mouseClick(h->bbLogin, Qt::LeftButton);
    ASSERT_TRUE(h->FTP->Connected());
    for (int i = 0; i < 12; ++i)
        h->CommandText->addItem(QString("cmd%1").arg(i));

    EXPECT_FALSE(h.close());
    EXPECT_EQ(h.dialogs().errors(), QStringList{"500 QUIT not understood."});
    EXPECT_TRUE(h->isVisible());
    // The connection is dropped even though QUIT was refused, so the second close has no session
    // left to log off and goes on to cut the history from 12 to 10.
    EXPECT_FALSE(h->FTP->Connected());
    EXPECT_EQ(h->CommandText->count(), 12) << "the close stopped before the history was cut";

    EXPECT_TRUE(h.close());
    EXPECT_EQ(h->CommandText->count(), 10);
}
