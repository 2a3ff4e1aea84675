// SPDX-License-Identifier: GPL-3.0-or-later
// The view customisation commands in the real window: colours and fonts of the bar and
// the output pane, the pane's Copy, and the command line fitted on a page switch.
#include "LiveDialog.h"
#include "QtPrinting.h"
#include "form/FormHarness.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/registry/RegIniFile.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Handler = void (TfrmMain::*)(QObject*);

// Joins a menu command's handler with direct access to the colour it should change. The tests loop
// over the table, run one handler and look at every entry, so a handler that changes the wrong
// control is noticed.
struct ColourTarget {
    const char* name;
    Handler handler;
    // Reads and writes the control itself, not through the handler, so preparing and checking do
    // not depend on the code under test.
    std::function<QColor(TfrmMain&)> get;
    std::function<void(TfrmMain&, const QColor&)> set;
};

const ColourTarget kColourTargets[] = {
    {"bar", &TfrmMain::ColorClick, [](TfrmMain& f) { return f.OutLookBar->Color(); },
     [](TfrmMain& f, const QColor& c) { f.OutLookBar->setColor(c); }},
    {"pane", &TfrmMain::MemoColorClick, [](TfrmMain& f) { return f.Memo->Color(); },
     [](TfrmMain& f, const QColor& c) { f.Memo->setColor(c); }},
};

// Like ColourTarget, for fonts. The colour has its own getter because a QFont carries none, while
// the chooser hands over both together.
struct FontTarget {
    const char* name;
    Handler handler;
    std::function<QFont(TfrmMain&)> font;
    std::function<QColor(TfrmMain&)> color;
    std::function<void(TfrmMain&, const QFont&, const QColor&)> set;
};

// Some tests pick entries by index, so the order matters: 0 is the group captions, 1 the item
// captions and 2 the pane.
const FontTarget kFontTargets[] = {
    {"group captions", &TfrmMain::GroupFontClick, [](TfrmMain& f) { return f.OutLookBar->GroupFont(); },
     [](TfrmMain& f) { return f.OutLookBar->GroupFontColor(); },
     [](TfrmMain& f, const QFont& font, const QColor& c) { f.OutLookBar->setGroupFont(font, c); }},
    {"item captions", &TfrmMain::ShortCutFontClick, [](TfrmMain& f) { return f.OutLookBar->ItemFont(); },
     [](TfrmMain& f) { return f.OutLookBar->ItemFontColor(); },
     [](TfrmMain& f, const QFont& font, const QColor& c) { f.OutLookBar->setItemFont(font, c); }},
    {"pane", &TfrmMain::MemoFontClick, [](TfrmMain& f) { return f.Memo->font(); },
     [](TfrmMain& f) { return f.Memo->fontColor(); },
     [](TfrmMain& f, const QFont& font, const QColor& c) {
         // The pane takes the font and its colour in two calls, where the bar takes both in one.
         f.Memo->setFont(font);
         f.Memo->setFontColor(c);
     }},
};

// The attributes a font chooser hands over, comparable and readable in a failure.
std::string describe(const QFont& font, const QColor& color) {
    // Gives for example "Noto Sans Mono 20px bold #fa0000". The size is in pixels, and QFont
    // reports -1 there for a font that was set in points.
    return QString("%1 %2px%3%4%5%6 %7")
        .arg(font.family())
        .arg(font.pixelSize())
        .arg(font.bold() ? " bold" : "")
        .arg(font.italic() ? " italic" : "")
        .arg(font.underline() ? " underline" : "")
        .arg(font.strikeOut() ? " strikeout" : "")
        .arg(color.name())
        .toStdString();
}

std::string describe(TfrmMain& f, const FontTarget& t) {
    return describe(t.font(f), t.color(f));
}

// Sets the size in pixels, so the result does not vary with the screen's resolution and describe()
// can show it.
QFont makeFont(const char* family, int pixels, bool bold = false, bool italic = false) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// A chooser whose user alters the choice and then cancels. Puts the harness's script back
// when it goes.
class AlteredThenCancelled : public Dialogs {
public:
    // Puts itself in place of the script for as long as it lives. The script is held by reference
    // and must outlive it.
    explicit AlteredThenCancelled(ScriptedDialogs& script) : script_(script) { setDialogs(this); }
    ~AlteredThenCancelled() override { setDialogs(&script_); }

    // Writes a new choice into the caller's variables and still returns false, for cancelled. A
    // handler that passes on the variables without looking at the result would turn its control
    // magenta.
    bool ChooseFont(QFont& font, QColor& color) override {
        font = makeFont("DejaVu Serif", 31, true, true);
        color = QColor(255, 0, 255);
        ++shown;
        return false;
    }
    bool ChooseColor(QColor& color) override {
        color = QColor(255, 0, 255);
        ++shown;
        return false;
    }
    // This and the other dialogs go on to the script, so only the two choosers behave differently.
    void ShowMessage(const QString& text) override { script_.ShowMessage(text); }
    void ShowError(const QString& title, const QString& text) override { script_.ShowError(title, text); }
    QString InputBox(const QString& title, const QString& prompt, bool masked) override {
        return script_.InputBox(title, prompt, masked);
    }
    QString SaveFileName(const QString& title, const QString& path, const QString& filter) override {
        return script_.SaveFileName(title, path, filter);
    }
    int Ask(const QString& title, const QString& text, const QStringList& buttons, int cancel) override {
        return script_.Ask(title, text, buttons, cancel);
    }
    int AskWithField(const QString& title, const QString& text, const QString& field,
                     const QStringList& buttons, int cancel) override {
        return script_.AskWithField(title, text, field, buttons, cancel);
    }

    // Lets a test see that a chooser did open; without it, a handler that did nothing would pass
    // as a cancelled one.
    int shown = 0;

private:
    ScriptedDialogs& script_;
};

} // namespace

TEST(ViewColours, EachChooserOpensOnItsControlsColourAndChangesOnlyThatControl) {
    FormHarness h;
    const QColor start(10, 20, 30), chosen(200, 100, 50);
    for (const auto& target : kColourTargets) {
        SCOPED_TRACE(target.name);
        // A known colour that differs from the answer, so the dialog's opening colour and the
        // change can be told apart.
        target.set(h.form(), start);
        // Taken after the start colour is set and before the handler runs, to compare the other
        // control with.
        std::vector<QColor> before;
        for (const auto& t : kColourTargets)
            before.push_back(t.get(h.form()));
        // Forgets the dialogs of the previous round, so that exactly one is expected below.
        h.dialogs().clear();
        h.dialogs().answerColor(chosen);

        (h.form().*target.handler)(h.form().OutLookBar);

        ASSERT_EQ(h.dialogs().shown().size(), 1u);
        EXPECT_EQ(h.dialogs().shown()[0].kind, ShownDialog::Color);
        // The recorded colour is the one the chooser opened with, not the one it answered.
        EXPECT_EQ(h.dialogs().shown()[0].color, start);
        for (size_t i = 0; i < std::size(kColourTargets); ++i) {
            const auto& t = kColourTargets[i];
            // Compares addresses to find the entry under test, which works because both references
            // point into the same table. Only that entry may have the new colour.
            EXPECT_EQ(t.get(h.form()), &t == &target ? chosen : before[i]) << t.name;
        }
    }
}

TEST(ViewColours, CancellingChangesNothingEvenAfterTheChoiceWasAltered) {
    FormHarness h;
    for (const auto& target : kColourTargets) {
        SCOPED_TRACE(target.name);
        const QColor before = target.get(h.form());
        // First a plain cancel, then below one where the choice was altered before cancelling.
        h.dialogs().cancelColor();
        (h.form().*target.handler)(nullptr);
        EXPECT_EQ(target.get(h.form()), before);
        {
            // The block limits its life: at the closing brace the script is back in place, ready
            // for the next round's cancelColor.
            AlteredThenCancelled altered(h.dialogs());
            (h.form().*target.handler)(nullptr);
            EXPECT_EQ(altered.shown, 1);
        }
        EXPECT_EQ(target.get(h.form()), before);
    }
}

TEST(ViewFonts, EachChooserOpensOnTheFontItChangesNotTheLastOneChosen) {
    FormHarness h;
    // Three different fonts and colours, so a chooser that opens on the wrong one cannot match by
    // chance.
    kFontTargets[0].set(h.form(), makeFont("DejaVu Sans", 13), QColor(1, 2, 3));
    kFontTargets[1].set(h.form(), makeFont("DejaVu Serif", 14, false, true), QColor(4, 5, 6));
    kFontTargets[2].set(h.form(), makeFont("DejaVu Sans Mono", 16), QColor(7, 8, 9));
    // A bold group font chosen first must not carry over into the next chooser.
    h.dialogs().answerFont(makeFont("Noto Sans Mono", 20, true), QColor(250, 0, 0));
    for (const auto& target : kFontTargets) {
        SCOPED_TRACE(target.name);
        // Read before the handler runs, as the handler may change the font.
        const std::string expected = describe(h.form(), target);
        // Clears the list of shown dialogs but not the prepared answer, which the last check finds
        // applied to the group captions.
        h.dialogs().clear();
        (h.form().*target.handler)(nullptr);
        ASSERT_EQ(h.dialogs().shown().size(), 1u);
        const ShownDialog& shown = h.dialogs().shown()[0];
        EXPECT_EQ(shown.kind, ShownDialog::Font);
        EXPECT_EQ(describe(shown.font, shown.color), expected);
    }
    // Shows that the first chooser's answer was really taken; otherwise there would have been
    // nothing to carry over into the later ones.
    EXPECT_EQ(describe(h.form(), kFontTargets[0]), "Noto Sans Mono 20px bold #fa0000");
}

TEST(ViewFonts, ConfirmingGivesTheWholeChoiceToThatFontOnly) {
    FormHarness h;
    // Sets every attribute that describe() prints, so a handler that drops just one of them, such
    // as the underline, fails.
    QFont chosen = makeFont("DejaVu Serif", 15, true, true);
    chosen.setUnderline(true);
    chosen.setStrikeOut(true);
    const QColor chosenColour(0, 128, 0);
    for (const auto& target : kFontTargets) {
        SCOPED_TRACE(target.name);
        std::vector<std::string> before;
        for (const auto& t : kFontTargets)
            before.push_back(describe(h.form(), t));
        h.dialogs().answerFont(chosen, chosenColour);
        (h.form().*target.handler)(nullptr);
        for (size_t i = 0; i < std::size(kFontTargets); ++i) {
            const auto& t = kFontTargets[i];
            // The entry under test must equal the whole choice, and the other two must be as they
            // were.
            EXPECT_EQ(describe(h.form(), t), &t == &target ? describe(chosen, chosenColour) : before[i])
                << t.name;
        }
        // Back to distinct fonts so the next target's change is told apart.
        target.set(h.form(), makeFont("DejaVu Sans", 11), QColor(0, 0, 0));
    }
}

TEST(ViewFonts, CancellingChangesNothingEvenAfterTheChoiceWasAltered) {
    FormHarness h;
    for (const auto& target : kFontTargets) {
        SCOPED_TRACE(target.name);
        const std::string before = describe(h.form(), target);
        h.dialogs().cancelFont();
        (h.form().*target.handler)(nullptr);
        EXPECT_EQ(describe(h.form(), target), before);
        {
            // The colour's counterpart of this step is in ViewColours: altered values, then a
            // cancel, with the script restored at the end of the block.
            AlteredThenCancelled altered(h.dialogs());
            (h.form().*target.handler)(nullptr);
            EXPECT_EQ(altered.shown, 1);
        }
        EXPECT_EQ(describe(h.form(), target), before);
    }
}

TEST(ViewFonts, TheRealChooserOpensOnTheFontItChangesAndOkAloneKeepsIt) {
    FormHarness h;
    const struct {
        const FontTarget& target;
        // The name under which the setting is kept in the "TfrmMain" section.
        const char* stored; // the stored name of the font's family, and its value
        const char* family;
    } cases[] = {
        {kFontTargets[0], "OutLookBar.GroupFont.Name", "'MS Sans Serif'"},
        {kFontTargets[1], "OutLookBar.ItemFont.Name", "'MS Sans Serif'"},
        {kFontTargets[2], "Memo.Font.Name", "'Terminal'"},
    };
    // From here until the script is put back, the handlers open real windows that someone has to
    // close.
    setDialogs(nullptr); // Qt's own dialogs
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.name);
        // Kept as well as the description, because comparing two QFont objects also covers
        // attributes that describe() leaves out.
        const QFont before = c.target.font(h.form());
        const std::string described = describe(h.form(), c.target);
        QString opened;
        // The first function opens the dialog and returns only when it is closed; the second works
        // on the dialog meanwhile.
        whileOpen([&] { (h.form().*c.target.handler)(nullptr); },
                  [&](QWidget* dialog) {
                      auto* chooser = dialog->findChild<QFontDialog*>();
                      // A failed ASSERT leaves only this lambda, not the test. The name in
                      // "opened" then stays empty and the comparison below fails too.
                      ASSERT_NE(chooser, nullptr);
                      // Read before OK is clicked, while the chooser still shows what it opened
                      // with.
                      opened = chooser->currentFont().family();
                      auto* buttons = dialog->findChild<QDialogButtonBox*>();
                      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
                  });
        // An aliased name ("Terminal") opens on the family that stands in for it.
        EXPECT_EQ(opened, QFontInfo(before).family());
        EXPECT_EQ(describe(h.form(), c.target), described);
        EXPECT_EQ(c.target.font(h.form()), before);
    }
    // The script must be back before the window closes, so that no real dialog can wait for an
    // answer.
    setDialogs(&h.dialogs());
    ASSERT_TRUE(h.close());
    // The pane keeps its fixed-width "Terminal", which glftpd's box-drawn tables need.
    TRegIniFile settings("Kolvenbra\\Settings");
    for (const auto& c : cases)
        EXPECT_EQ(settings.ReadString("TfrmMain", c.stored, "(absent)"), c.family) << c.stored;
}

TEST(ViewMenus, ThePanesMenuItemsRunTheirCommands) {
    FormHarness h;
    // Background and text get different colours, so it shows which of the two a chooser opens on.
    h->Memo->setColor(QColor(1, 1, 1));
    h->Memo->setFontColor(QColor(2, 2, 2));
    h.dialogs().answerColor(QColor(3, 3, 3));
    // Goes through the menu item instead of calling the handler, so the connection between them is
    // tested too.
    h->MemoColor->trigger();
    EXPECT_EQ(h->Memo->Color(), QColor(3, 3, 3));

    h.dialogs().answerFont(makeFont("DejaVu Serif", 17), QColor(4, 4, 4));
    h->MemoFont->trigger();
    EXPECT_EQ(describe(h->Memo->font(), h->Memo->fontColor()), "DejaVu Serif 17px #040404");
    ASSERT_EQ(h.dialogs().shown().size(), 2u);
    // The second dialog is the font chooser. It must open on the text colour 2,2,2, not on the
    // background that has just become 3,3,3.
    EXPECT_EQ(h.dialogs().shown()[1].color, QColor(2, 2, 2));

    h->Memo->append("copied line");
    h->Memo->selectAll();
    h->CopyMemo->trigger();
    // The copied text ends without a line break.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "copied line");
}

TEST(ViewMenus, TheBarsMenuItemsRunTheirCommands) {
    FormHarness h;
    h.dialogs().answerColor(QColor(5, 5, 5));
    h->Color->trigger();
    EXPECT_EQ(h->OutLookBar->Color(), QColor(5, 5, 5));
    h.dialogs().answerFont(makeFont("DejaVu Serif", 18), QColor(6, 6, 6));
    h->GroupFont->trigger();
    // The bar's two fonts are set one after the other with different answers, so swapped menu
    // items would fail here or below.
    EXPECT_EQ(describe(h->OutLookBar->GroupFont(), h->OutLookBar->GroupFontColor()),
              "DejaVu Serif 18px #060606");
    h.dialogs().answerFont(makeFont("DejaVu Sans", 19), QColor(7, 7, 7));
    h->ShortCutFont->trigger();
    EXPECT_EQ(describe(h->OutLookBar->ItemFont(), h->OutLookBar->ItemFontColor()),
              "DejaVu Sans 19px #070707");
}

TEST(ViewCopy, CtrlCCopiesThePanesSelectionOnlyWhileThePaneHasFocus) {
    FormHarness h;
    // The page has to be in front first, since a hidden widget does not get the focus.
    h->PageControl1->setCurrentWidget(h->TabSheet2);
    h->Memo->append("200- user1 siteops");
    h->Memo->append("200 Command Successful.");
    h->Memo->select(0, 5, 1, 3);
    QClipboard* clipboard = QGuiApplication::clipboard();

    // A marker: if it is still there after the key press, nothing was copied.
    clipboard->setText("before");
    h->CommandText->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->CommandText->hasFocus(); }));
    // Sent to whichever widget has the focus, as a real key press would be.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "before");

    h->Memo->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->Memo->hasFocus(); }));
    QTest::keyClick(h->Memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard->text(), "user1 siteops\n200");

    // The selection is still there, so in an editable pane both the typing and the Delete key
    // would remove text. The unchanged lines show that the pane is read-only.
    QTest::keyClicks(h->Memo, "typed");
    QTest::keyClick(h->Memo, Qt::Key_Delete);
    EXPECT_EQ(h->Memo->Lines(), QStringList({"200- user1 siteops", "200 Command Successful."}));
}

namespace {

// The window with the command line's group box at 451 pixels, its design width.
class PageSwitch : public ::testing::Test {
protected:
    // The page is shown and its events are handled first, so that the layout has real sizes to
    // work from. If the box cannot be brought to 451, the tests stop here, as their numbers depend
    // on it.
    void SetUp() override {
        h->PageControl1->setCurrentWidget(h->TabSheet2);
        pumpEvents();
        setBoxWidth(451);
        ASSERT_EQ(h->GroupBox1->width(), 451);
    }

    void setBoxWidth(int width) {
        // The box lies in the second part of the splitter. To go from 500 to 451, delta is 49: the
        // first part gains 49 and the second loses 49, so the sum stays the same and the splitter
        // has nothing to rescale.
        QList<int> sizes = h->Splitter1->sizes();
        const int delta = h->GroupBox1->width() - width;
        h->Splitter1->setSizes({sizes[0] + delta, sizes[1] - delta});
        // Lets the resizing take effect before a test reads any width.
        pumpEvents();
    }

    // Clicks the middle of the tab with the mouse, which counts as the user's switch, unlike
    // setCurrentWidget.
    void clickTab(int index) {
        QTabBar* tabs = h->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
        pumpEvents();
    }

    // Sets the width directly, without touching the box, to create the mismatch that a page switch
    // should correct.
    void setCommandWidth(int width) { h->CommandText->resize(width, h->CommandText->height()); }
    int commandWidth() { return h->CommandText->width(); }

    FormHarness h;
};

} // namespace

TEST_F(PageSwitch, AUsersSwitchNarrowsTheCommandLineToItsBoxButNeverWidensIt) {
    const struct {
        // The box's own width is the limit, and a command line at or above it is cut to the box
        // less 17: 451 - 17 = 434. So 451 becomes 434, while 450 stays although it is wider than
        // 434.
        int width, after;
    } cases[] = {{500, 434}, {451, 434}, {452, 434}, {450, 450}, {434, 434}, {300, 300}};
    for (const auto& c : cases) {
        // The window starts on page 1, so going to 0 and then back to 1 makes every click a real
        // switch, for each case in turn.
        for (int page : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.width << " switching to page " << page);
            setCommandWidth(c.width);
            clickTab(page);
            // Without this a click that missed would pass for widths that are meant to stay the
            // same.
            ASSERT_EQ(h->PageControl1->currentIndex(), page);
            EXPECT_EQ(commandWidth(), c.after);
        }
    }
}

TEST_F(PageSwitch, KeyboardSwitchesCountAsTheUsers) {
    QTabBar* tabs = h->PageControl1->tabBar();
    tabs->setFocus();
    ASSERT_TRUE(waitUntil([&] { return tabs->hasFocus(); }));
    setCommandWidth(500);
    // Moves from page 1 to page 0 with the tab bar focused.
    QTest::keyClick(tabs, Qt::Key_Left);
    ASSERT_EQ(h->PageControl1->currentIndex(), 0);
    EXPECT_EQ(commandWidth(), 434);

    pumpEvents();
    // Wider than the box again, so the second switch has something to narrow.
    setCommandWidth(480);
    h->Hostname->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->Hostname->hasFocus(); }));
    // The key is pressed in a field on the page, and from there it reaches the tab control, which
    // goes on from page 0 to page 1.
    QTest::keyClick(h->Hostname, Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(h->PageControl1->currentIndex(), 1);
    EXPECT_EQ(commandWidth(), 434);
}

TEST_F(PageSwitch, TheProgramsOwnSwitchesAndClicksOnTheOpenTabLeaveTheWidth) {
    // Above the limit of 451, so any switch wrongly taken for the user's would cut it to 434.
    setCommandWidth(500);
    h->PageControl1->setCurrentWidget(h->TabSheet1);
    h->PageControl1->setCurrentWidget(h->TabSheet2);
    pumpEvents();
    EXPECT_EQ(commandWidth(), 500);

    // Page 1 is already open, so this click switches nothing.
    clickTab(1);
    EXPECT_EQ(commandWidth(), 500);
    // Follows straight after that idle click, which must not make this switch count as the user's.
    h->PageControl1->setCurrentWidget(h->TabSheet1);
    EXPECT_EQ(commandWidth(), 500);

    // Keys that pass up from a page unhandled are no page switch either.
    h->Hostname->setFocus();
    ASSERT_TRUE(waitUntil([&] { return h->Hostname->hasFocus(); }));
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_Return, {}}, {Qt::Key_Q, Qt::ControlModifier}, {Qt::Key_F5, Qt::ControlModifier}};
    for (const auto& k : keys) {
        QTest::keyClick(h->Hostname, k.key, k.modifiers);
        // Switches to the other of the two pages, whichever is open, right after a key that had no
        // effect on the pages.
        h->PageControl1->setCurrentIndex(1 - h->PageControl1->currentIndex());
        EXPECT_EQ(commandWidth(), 500) << QKeySequence(k.key | k.modifiers).toString().toStdString();
    }
}

TEST_F(PageSwitch, TheRuleAndTheAnchoringAgreeWhenTheBoxIsResized) {
    setCommandWidth(500);
    clickTab(0);
    ASSERT_EQ(commandWidth(), 434);

    // The anchoring keeps the 17 pixels as the box grows; the rule then has nothing to do.
    clickTab(1);
    // The box grows by 40, and the command line with it: 434 + 40 = 474, which is 491 - 17.
    setBoxWidth(491);
    EXPECT_EQ(commandWidth(), 474);
    // Two user switches that end on the same page. As 474 is below the box's 491, neither changes
    // the width.
    clickTab(0);
    clickTab(1);
    EXPECT_EQ(commandWidth(), 474);

    // Shrinking by the same 40 leads back to 434, the width the rule itself would set for this
    // box.
    setBoxWidth(451);
    EXPECT_EQ(commandWidth(), 434);
}
