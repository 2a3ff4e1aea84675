// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as designed: controls, positions, texts, panels, menus, tab order.
#include "form/FormHarness.h"
#include "form/SiteInfoDesign.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Builds the main window afresh for each test through FormHarness and compares its widgets with
// the designed values, or drives it with keys and actions and reads the result back. The position
// test walks the table from SiteInfoDesign() and looks up each control by object name, with textOf
// reading the caption of a label or button. Tests that depend on focus or layout wait for it
// before they go on, because Qt settles both while events are processed. Message boxes are
// recorded by the harness, so a test can read what was told.
QString textOf(QWidget* w) {
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    // Other kinds of widget give an empty string, so a design entry with a non-empty text for,
    // say, a line edit fails the comparison.
    return {};
}

} // namespace

TEST(MainWindow, SiteInfoPageControlsStandWhereTheDesignPutsThem) {
    FormHarness h;
    for (const DesignedControl& c : SiteInfoDesign()) {
        SCOPED_TRACE(c.name);
        auto* w = h->TabSheet1->findChild<QWidget*>(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->pos(), c.geometry.topLeft());
        // A design entry of width 0 fixes the position only; its size is left unchecked.
        if (c.geometry.width() > 0) {
            EXPECT_EQ(w->size(), c.geometry.size());
        }
        // Null means that the design gives no text to compare. An empty string is not null and is
        // still compared.
        if (c.text) {
            EXPECT_EQ(textOf(w), QString(c.text));
        }
    }
    // The whole text is compared, including the two spaces after the second "Zefrun".
    EXPECT_EQ(
        h->Label6->text(),
        "If Zefrun hangs or crashes on disconnect, get the Zefrun  to remove the ! from the Goodbye banner "
        "file. Glftpd will not send a proper quit response and that is what Zefrun is looking for...");
    EXPECT_TRUE(h->Label6->wordWrap());
    EXPECT_EQ(h->Label7->font().family(), "Lucida Console");
    // The size is in pixels, so it does not vary with the screen's resolution as a point size
    // would.
    EXPECT_EQ(h->Label7->font().pixelSize(), 19);
    EXPECT_TRUE(h->Label7->font().bold());
}

TEST(MainWindow, FieldLimitsAndEchoes) {
    FormHarness h;
    EXPECT_EQ(h->Password->echoMode(), QLineEdit::Password);
    h->Port->setFocus();
    QTest::keyClicks(h->Port, "21a2-1 9999");
    // The letter, the dash and the space are dropped, which leaves 21219999; the field stops at
    // six characters, hence 212199.
    EXPECT_EQ(h->Port->text(), "212199");
    h->LoginName->setFocus();
    QTest::keyClicks(h->LoginName, "averylongloginname");
    // Ten characters are kept of the eighteen typed.
    EXPECT_EQ(h->LoginName->text(), "averylongl");
    // Only typing is limited: texts the program sets from the store stay whole.
    h->LoginName->setText("averylongloginname");
    EXPECT_EQ(h->LoginName->text(), "averylongloginname");
    h->Port->setText("12345678");
    EXPECT_EQ(h->Port->text(), "12345678");
    EXPECT_FALSE(h->NOOP->isChecked());
}

TEST(MainWindow, StartsOnSiteInfoOfflineWithItsCaptionAndBounds) {
    FormHarness h;
    EXPECT_EQ(h->windowTitle(), "Zefrun v2.0 by Kolvenbra");
    EXPECT_EQ(h->PageControl1->currentWidget(), h->TabSheet1);
    EXPECT_EQ(h->PageControl1->tabText(0), "SiTE Info");
    EXPECT_EQ(h->PageControl1->tabText(1), "Output");
    EXPECT_EQ(h->geometry(), QRect(203, 111, 620, 457));
    EXPECT_EQ(h->minimumSize(), QSize(620, 457));
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the window may grow freely.
    EXPECT_EQ(h->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(h->StatePanel()->text(), "OFFLINE");
    EXPECT_EQ(h->StatusPanels[1]->text(), "");
    EXPECT_EQ(h->MessagePanel()->text(), "");
    EXPECT_EQ(h->StatusBar1->height(), 19);
    EXPECT_EQ(h->StatePanel()->width(), 60);
    EXPECT_EQ(h->StatusPanels[1]->width(), 50);
    EXPECT_GT(h->MessagePanel()->width(), 50); // the last panel runs to the right edge
    EXPECT_TRUE(h->bbLogin->isEnabled());
    EXPECT_TRUE(h->bbLogoff->isEnabled());
    EXPECT_FALSE(h->Timer1->isActive());
    // One minute, in place although the timer is not running yet.
    EXPECT_EQ(h->Timer1->interval(), 60000);
}

TEST(MainWindow, CannotBeMadeSmallerThanItsDesignSize) {
    FormHarness h;
    // Qt raises a size below the minimum to it: 300 x 200 becomes 620 x 457. The second resize
    // shows that growth is not held back.
    h->resize(300, 200);
    EXPECT_EQ(h->size(), QSize(620, 457));
    h->resize(800, 600);
    EXPECT_EQ(h->size(), QSize(800, 600));
}

TEST(MainWindow, BarSitesLeftOfTheSplitterAt150) {
    FormHarness h;
    EXPECT_EQ(h->OutLookBar->objectName(), "OutLookBar");
    EXPECT_EQ(h->OutLookBar->width(), 150);
    EXPECT_EQ(h->OutLookBar->x(), 0);
    // At least 150 and not exactly 150, because the splitter's handle takes some room between the
    // bar and the pages.
    EXPECT_GE(h->PageControl1->x(), 150);
}

TEST(MainWindow, OutputPageHoldsTheManualCommandAboveTheReadOnlyPane) {
    FormHarness h;
    // The page is brought to the front first, since Qt may not have laid out a page that was never
    // shown.
    h->PageControl1->setCurrentWidget(h->TabSheet2);
    EXPECT_EQ(h->GroupBox1->title(), "Manual Command");
    EXPECT_EQ(h->GroupBox1->height(), 41);
    EXPECT_EQ(h->GroupBox1->y(), 0);
    EXPECT_EQ(h->CommandText->geometry().topLeft(), QPoint(8, 16));
    EXPECT_EQ(h->CommandText->maxVisibleItems(), 10);
    EXPECT_TRUE(h->CommandText->isEditable());
    EXPECT_EQ(h->Memo->font().family(), "Terminal");
    EXPECT_EQ(h->Memo->font().pixelSize(), 12);
    // The group box fills y 0 to 40, so the pane may begin at 41 at the earliest.
    EXPECT_GE(h->Memo->y(), 41);

    // Anchored left, top and right: the command line widens with the window.
    const int before = h->CommandText->width();
    h->resize(h->width() + 100, h->height());
    // The new width may reach the combo only after events are processed, so the test waits for it.
    EXPECT_TRUE(waitUntil([&] { return h->CommandText->width() == before + 100; }));
}

TEST(MainWindow, MenusAndTheirItems) {
    FormHarness h;
    EXPECT_EQ(h->File1->title(), "&File");
    EXPECT_EQ(h->Exit1->text(), "E&xit");
    EXPECT_EQ(h->Help1->title(), "&Help");
    EXPECT_EQ(h->About1->text(), "&About...");
    EXPECT_EQ(h->CopyMemo->text(), "Copy");
    EXPECT_EQ(h->CopyMemo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    EXPECT_EQ(h->MemoFont->text(), "Font...");
    EXPECT_EQ(h->MemoColor->text(), "Color...");

    h->About1->trigger();
    // Must stop here when nothing was recorded, as the next line reads the first message.
    ASSERT_EQ(h.dialogs().messages().size(), 1);
    EXPECT_TRUE(h.dialogs().messages()[0].startsWith("Zefrun v2.0"));
}

TEST(MainWindow, ExitClosesLikeTheCloseBox) {
    FormHarness h;
    h->Exit1->trigger();
    EXPECT_FALSE(h->isVisible());
}

TEST(MainWindow, CtrlQChoosesExitFromEitherPage) {
    // Each case: the page to show and the field that has the focus when Ctrl+Q is pressed.
    struct Case {
        const char* page;
        // A function and not two pointers, because the widgets belong to a form that is built anew
        // in each round of the loop.
        std::pair<QWidget*, QWidget*> (*pick)(TfrmMain&);
    } cases[] = {
        {"SiTE Info", [](TfrmMain& f) { return std::pair<QWidget*, QWidget*>(f.TabSheet1, f.Hostname); }},
        {"Output", [](TfrmMain& f) { return std::pair<QWidget*, QWidget*>(f.TabSheet2, f.CommandText); }},
    };
    for (const auto& c : cases) {
        FormHarness h;
        const auto [page, field] = c.pick(h.form());
        h->PageControl1->setCurrentWidget(page);
        field->setFocus();
        // Focus can arrive late, and the key press below needs a widget that is not null.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() != nullptr; })) << c.page;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(waitUntil([&] { return !h->isVisible(); })) << c.page;
    }
}

TEST(MainWindow, TabOrderOfTheSiteInfoPage) {
    FormHarness h;
    const char* order[] = {"bbLogin", "Hostname", "LoginName", "Password", "SiteName", "bbNew",
                           "bbSave",  "bbDelete", "Port",      "NOOP",     "bbLogoff"};
    QWidget* w = h->bbLogin;
    // Starts at 1 because w already stands on order[0], bbLogin.
    for (size_t i = 1; i < std::size(order); ++i) {
        // Step to the next focus widget of the page, skipping a combo's inner line edit.
        QWidget* next = w->nextInFocusChain();
        // Passed over are widgets without an object name, direct children of the current widget,
        // and those that take no focus, such as plain labels.
        while (next && (!next->objectName().size() || next->parentWidget() == w ||
                        next->focusPolicy() == Qt::NoFocus))
            next = next->nextInFocusChain();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->objectName(), order[i]) << "after " << order[i - 1];
        // Goes on from the widget really found, so a failure names the neighbours in the actual
        // chain and not in the expected one.
        w = next;
    }
}

TEST(MainWindow, MnemonicsPressTheirButtons) {
    FormHarness h;
    h->activateWindow();
    // Shortcuts work only in the active window; without this wait the Alt keys could go nowhere.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.form()));
    for (QPushButton* b : {h->bbNew, h->bbSave, h->bbDelete}) {
        int clicks = 0;
        auto c = QObject::connect(b, &QPushButton::clicked, [&] { ++clicks; });
        // Character 1 follows the ampersand, so a caption that begins "&N" gives Qt::Key_N. This
        // holds while the ampersand comes first and the letter is a capital, since Qt's key codes
        // for letters equal the capitals' codes.
        QTest::keyClick(h->windowHandle(), Qt::Key(b->text().at(1).unicode()), Qt::AltModifier);
        // At once, as a mouse click: no press animation holds the click back.
        EXPECT_EQ(clicks, 1) << b->objectName().toStdString();
        // The lambda refers to clicks, which ends with this round while the button lives on.
        QObject::disconnect(c);
        // Drops whatever boxes the click brought up, so that they do not pile up over the three
        // buttons.
        h.dialogs().clear();
    }
}

TEST(MainWindow, TypingStraightAfterAltNGoesWhollyIntoTheSiteName) {
    FormHarness h;
    h->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&h.form()));
    h->Hostname->setText("ftp.old");
    // Hostname starts with both text and focus, so it would take any letter typed before the focus
    // moves to SiteName.
    h->Hostname->setFocus();
    QTest::keyClick(h->windowHandle(), Qt::Key_N, Qt::AltModifier);
    // No wait separates these keys from Alt+N. If the button acted later, the first letters would
    // miss SiteName and the name would come out short.
    for (char c : std::string("newsite"))
        QTest::keyClick(h->windowHandle(), c);
    EXPECT_EQ(h->SiteName->currentText(), "newsite");
}
