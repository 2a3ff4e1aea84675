// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon set late: the windows allowed show without it, any other window that
// comes first has it from its show on, the main window has it after its first paint, and
// it is set once.
#include "app/ProgramIcon.h"
#include "WaitUntil.h"

#include <QApplication>
#include <QShowEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Notes whether the application had its icon when the window was shown.
class ShownWindow : public QWidget {
public:
    bool hadIcon = false;

protected:
    void showEvent(QShowEvent* event) override {
        hadIcon = !QApplication::windowIcon().isNull();
        QWidget::showEvent(event);
    }
};

} // namespace

TEST(DeferredProgramIcon, OnlyTheAllowedWindowsShowBeforeIt) {
    const struct {
        const char* name;
        bool boxFirst; // a box the start puts up before the main window is shown
    } cases[] = {{"the main window first", false}, {"a box first", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::setWindowIcon(QIcon());
        ShownWindow splash, mainWindow, box;
        TDeferredProgramIcon icon;
        icon.allow(splash);
        icon.allow(mainWindow);
        splash.show();
        if (c.boxFirst) box.show();
        mainWindow.show();
        EXPECT_FALSE(splash.hadIcon);
        EXPECT_EQ(mainWindow.hadIcon, c.boxFirst);
        EXPECT_EQ(box.hadIcon, c.boxFirst);
        icon.set();
        EXPECT_FALSE(QApplication::windowIcon().isNull());
        // Set once: a window shown afterwards finds it and nothing sets it again.
        QApplication::setWindowIcon(QIcon());
        ShownWindow later;
        later.show();
        icon.set();
        EXPECT_FALSE(later.hadIcon);
        EXPECT_TRUE(QApplication::windowIcon().isNull());
    }
}

TEST(DeferredProgramIcon, ComesAfterTheMainWindowsFirstPaint) {
    QApplication::setWindowIcon(QIcon());
    struct PaintedWindow : QWidget {
        bool painted = false, iconAtFirstPaint = false;
        void paintEvent(QPaintEvent*) override {
            if (!painted) iconAtFirstPaint = !QApplication::windowIcon().isNull();
            painted = true;
        }
    } mainWindow;
    TDeferredProgramIcon icon;
    icon.allow(mainWindow);
    mainWindow.show();
    icon.setAfterFirstPaint(mainWindow, 60000);
    EXPECT_TRUE(waitUntil([] { return !QApplication::windowIcon().isNull(); }));
    EXPECT_TRUE(mainWindow.painted);
    EXPECT_FALSE(mainWindow.iconAtFirstPaint);
}

TEST(DeferredProgramIcon, AWindowNeverMadeForTheDisplayDoesNotHoldItBack) {
    QApplication::setWindowIcon(QIcon());
    QWidget neverShown;
    TDeferredProgramIcon icon;
    icon.setAfterFirstPaint(neverShown, 60000);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
}
