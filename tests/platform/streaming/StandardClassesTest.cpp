// SPDX-License-Identifier: GPL-3.0-or-later
// The standard descriptions on real widgets: a window rendered, read into a fresh one
// and rendered again gives the same text.
#include "platform/streaming/Component.h"
#include "platform/streaming/ComponentReader.h"
#include "platform/streaming/ComponentWriter.h"
#include "platform/streaming/FontValue.h"
#include "platform/widgets/Memo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The parent takes ownership, as usual in Qt, so the pointer is never deleted by hand. The name is
// needed because the text identifies a component by it. The parent's type is a parameter so that
// windows, widgets and pages can be passed without a cast.
template <class W, class P> W* make(P* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

// Sets the size in pixels, not points, so the Font.Height in the expected text is this number
// negated and doesn't depend on the screen's resolution.
QFont pixelFont(const char* family, int pixels) {
    QFont f(family);
    f.setPixelSize(pixels);
    return f;
}

// A window of the standard widgets with its design values.
struct TestWindow {
    // Builds the tree that the expected indents follow: the window holds the splitter, the
    // splitter the tabs, the tabs two pages, and the pages the controls. A control on a page is
    // therefore four levels down and its "object" line is indented by eight spaces.
    TestWindow() {
        window.setObjectName("frmTest");
        window.setGeometry(100, 100, 400, 300);
        window.setFont(pixelFont("MS Sans Serif", 11));
        splitter = make<QSplitter>(&window, "Splitter1");
        window.setCentralWidget(splitter);
        pages = make<QTabWidget>(splitter, "Pages");
        // Made without a parent, because addTab() puts the page into the tab widget and hands over
        // ownership.
        page1 = new QWidget;
        page1->setObjectName("Page1");
        // A page is a bare QWidget, so its type says nothing about its role; the class name has to
        // be set for it to be written as a TTabSheet.
        SetComponentClass(page1, "TTabSheet");
        pages->addTab(page1, "First");
        page2 = new QWidget;
        page2->setObjectName("Page2");
        SetComponentClass(page2, "TTabSheet");
        pages->addTab(page2, "Second");
        label = make<QLabel>(page1, "Label1");
        label->setGeometry(8, 8, 60, 13);
        combo = make<QComboBox>(page1, "Combo");
        // Needed for customise(), which types a text into the box that isn't one of its items.
        combo->setEditable(true);
        combo->setGeometry(8, 24, 169, 21);
        edit = make<QLineEdit>(page1, "Edit");
        edit->setGeometry(8, 50, 153, 21);
        mask = make<QLineEdit>(page1, "Port");
        // Same widget type as the edit above, but written as TMaskEdit: the class name set here
        // counts, not the C++ type.
        SetComponentClass(mask, "TMaskEdit");
        mask->setGeometry(96, 120, 49, 21);
        button = make<QPushButton>(page1, "Button");
        button->setGeometry(192, 24, 75, 25);
        check = make<QCheckBox>(page1, "Check");
        check->setGeometry(8, 208, 153, 17);
        group = make<QGroupBox>(page2, "Group");
        group->setGeometry(0, 0, 300, 41);
        memo = make<TMemo>(page2, "Memo");
        memo->setGeometry(0, 41, 300, 150);
        // Gives the memo a font of its own, while the label keeps following the window's font
        // until customise() changes it.
        memo->setFont(pixelFont("Terminal", 12));
        status = make<QStatusBar>(&window, "StatusBar1");
        window.setStatusBar(status);
        timer = make<QTimer>(&window, "Timer1");
    }

    // Moves the window away from its design values, picking texts that are awkward to write:
    // quotes, a hash sign, a tab, an empty line and strings of more than 64 characters. It has to
    // run before the rendering whose text a test compares.
    void customise() {
        window.setWindowTitle("Who's testing");
        window.move(203, 111);
        label->setText("SiTE NAME");
        QFont bold = pixelFont("Lucida Console", 19);
        bold.setBold(true);
        label->setFont(bold);
        // The third item has 70 characters and so has to be split over two lines of the text.
        combo->addItems({"site who", "site nuke 'x' #1", QString(70, 'h')});
        // Comes after the items, because adding the first items to an empty box selects one and
        // puts its text into the edit field.
        combo->setEditText("typed");
        combo->setMaxVisibleItems(10);
        edit->setText("site-host");
        // "site-host" has 9 characters and fits; a smaller limit would cut the text already set.
        edit->setMaxLength(10);
        mask->setEchoMode(QLineEdit::Password);
        button->setText("&NEW");
        button->setEnabled(false);
        check->setText("Stay connected (NOOP)");
        check->setChecked(true);
        group->setTitle("Manual Command");
        memo->setColor(ColorToQColor(clYellow));
        QFont courier = pixelFont("Courier", 13);
        courier.setItalic(true);
        courier.setUnderline(true);
        memo->setFont(courier);
        memo->setFontColor(ColorToQColor(clNavy));
        SetWidgetCharset(*memo, OEM_CHARSET);
        // The third line has 66 characters, 65 dashes and a quote. It splits into 64 dashes and a
        // second piece of one dash and the quote, written as '-'#39.
        memo->setLines({"230 User logged in.", "", QString(65, '-') + "'", "tab\there"});
        // The first page added is the current one, so choosing the second makes ActivePage differ
        // from the initial state.
        pages->setCurrentWidget(page2);
        splitter->setHandleWidth(3);
        // Sets the interval without starting the timer, so the text has Enabled = False next to
        // the interval.
        timer->setInterval(60000);
    }

    // The only member held by value. Its destructor deletes the child widgets and the timer, so
    // the pointers below are valid for as long as the window is.
    QMainWindow window;
    QSplitter* splitter;
    QTabWidget* pages;
    QWidget* page1;
    QWidget* page2;
    QLabel* label;
    QComboBox* combo;
    QLineEdit* edit;
    QLineEdit* mask;
    QPushButton* button;
    QCheckBox* check;
    QGroupBox* group;
    TMemo* memo;
    QStatusBar* status;
    QTimer* timer;
};

// Cuts one component out of a rendering, from its "object" line to its own "end", children
// included. A header that isn't found gives a "missing" text, so the comparison fails with a
// readable reason. The header must lie below the first line, since the search goes back to the CR
// LF before it.
std::string block(const std::string& text, const std::string& header) {
    const size_t at = text.find(header);
    if (at == std::string::npos) return "missing " + header;
    const size_t lineStart = text.rfind("\r\n", at) + 2;
    const std::string indent = text.substr(lineStart, at - lineStart);
    // Looks for an "end" with exactly the header's indent. The "end" of a child or an item is
    // indented further, so it can't be taken for this one.
    const size_t end = text.find("\r\n" + indent + "end\r\n", at);
    // The match begins at a CR LF, so the block runs on past those 2 characters, the indent and
    // the 5 characters of "end" with its CR LF.
    return text.substr(lineStart, end + 2 + indent.size() + 5 - lineStart);
}

} // namespace

// The round trip on real widgets: render a changed window, read the text into one with design
// values, render that and compare. The widgets are then looked at directly, because the text shows
// just what the writer gets from them, and both renderings could agree on a wrong value.
TEST(StandardClasses, CustomisedWindowReadIntoAFreshOneRendersTheSame) {
    TestWindow original;
    original.customise();
    const std::string text = WriteComponentText(&original.window);

    TestWindow fresh;
    // Makes sure that the two windows differ to begin with; otherwise the equality below would
    // hold without anything being read.
    ASSERT_NE(WriteComponentText(&fresh.window), text);
    // The window is both the component being filled and the root under which names such as Page2
    // are found.
    ReadComponentText(text, &fresh.window, &fresh.window);
    EXPECT_EQ(WriteComponentText(&fresh.window), text);

    EXPECT_EQ(fresh.window.windowTitle(), "Who's testing");
    EXPECT_EQ(fresh.window.pos(), QPoint(203, 111));
    // ActivePage is a reference by name, so it has to lead to the fresh window's page and not to
    // the original's.
    EXPECT_EQ(fresh.pages->currentWidget(), fresh.page2);
    EXPECT_EQ(fresh.combo->count(), 3);
    EXPECT_EQ(fresh.combo->itemText(2), QString(70, 'h'));
    EXPECT_EQ(fresh.combo->currentText(), "typed");
    EXPECT_TRUE(fresh.check->isChecked());
    EXPECT_FALSE(fresh.button->isEnabled());
    EXPECT_EQ(fresh.mask->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fresh.memo->Color(), ColorToQColor(clYellow));
    EXPECT_EQ(fresh.memo->fontColor(), ColorToQColor(clNavy));
    EXPECT_EQ(fresh.memo->font().family(), "Courier");
    EXPECT_EQ(fresh.memo->Lines(), original.memo->Lines());
    EXPECT_EQ(fresh.label->font().pixelSize(), 19);
    EXPECT_TRUE(fresh.label->font().bold());
    // Giving the timer its interval during the read must not set it running.
    EXPECT_FALSE(fresh.timer->isActive());
    EXPECT_EQ(fresh.timer->interval(), 60000);
}

// Checks the exact text of chosen components, which the round trip can't: a writer and reader that
// shared an odd notation would still agree with each other.
TEST(StandardClasses, RenderingNestsChildrenAndWritesWhatDiffersFromDefaults) {
    TestWindow w;
    w.customise();
    const std::string text = WriteComponentText(&w.window);
    // A component's own properties come before its children, so everything up to the first nested
    // "object" belongs to the window. The size is still the design size of 400 by 300, as
    // customise() only moves the window.
    EXPECT_EQ(text.substr(0, text.find("  object ")), "object frmTest: TForm\r\n"
                                                      "  Left = 203\r\n"
                                                      "  Top = 111\r\n"
                                                      "  Width = 400\r\n"
                                                      "  Height = 300\r\n"
                                                      "  Caption = 'Who'#39's testing'\r\n"
                                                      "  Font.Charset = DEFAULT_CHARSET\r\n"
                                                      "  Font.Color = clWindowText\r\n"
                                                      "  Font.Height = -11\r\n"
                                                      "  Font.Name = 'MS Sans Serif'\r\n"
                                                      "  Font.Style = []\r\n");
    // The memo has its own font, colour and character set, so these lines appear in full. The long
    // line shows a split inside a list at this depth: a line with nothing but the indent, then the
    // pieces two spaces further in.
    EXPECT_EQ(block(text, "object Memo: TMemo"), "        object Memo: TMemo\r\n"
                                                 "          Left = 0\r\n"
                                                 "          Top = 41\r\n"
                                                 "          Width = 300\r\n"
                                                 "          Height = 150\r\n"
                                                 "          Color = clYellow\r\n"
                                                 "          Font.Charset = OEM_CHARSET\r\n"
                                                 "          Font.Color = clNavy\r\n"
                                                 "          Font.Height = -13\r\n"
                                                 "          Font.Name = 'Courier'\r\n"
                                                 "          Font.Style = [fsItalic, fsUnderline]\r\n"
                                                 "          Lines.Strings = (\r\n"
                                                 "            '230 User logged in.'\r\n"
                                                 "            ''\r\n"
                                                 "            \r\n"
                                                 "              '" +
                                                     std::string(64, '-') +
                                                     "' +\r\n"
                                                     "              '-'#39\r\n"
                                                     "            'tab'#9'here')\r\n"
                                                     "        end\r\n");
    // The password echo mode is written as a PasswordChar of '*'. The text is empty and the font
    // is the parent's, so neither has a line.
    EXPECT_EQ(block(text, "object Port: TMaskEdit"), "        object Port: TMaskEdit\r\n"
                                                     "          Left = 96\r\n"
                                                     "          Top = 120\r\n"
                                                     "          Width = 49\r\n"
                                                     "          Height = 21\r\n"
                                                     "          PasswordChar = '*'\r\n"
                                                     "        end\r\n");
    // The timer is a direct child of the window, hence the indent of two. It has no position or
    // size to write.
    EXPECT_EQ(block(text, "object Timer1: TTimer"), "  object Timer1: TTimer\r\n"
                                                    "    Enabled = False\r\n"
                                                    "    Interval = 60000\r\n"
                                                    "  end\r\n");
    // A label with its parent's font writes none; one with its own writes it whole.
    TestWindow plain;
    EXPECT_EQ(WriteComponentText(&plain.window).find("Font.Name = 'Lucida Console'"), std::string::npos);
    // Ten spaces is the depth of a property of a control on a page, so the match can't come from
    // the window's own font.
    EXPECT_NE(text.find("          Font.Name = 'Lucida Console'\r\n          Font.Style = [fsBold]\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("      object Page2: TTabSheet\r\n        Caption = 'Second'\r\n        object "
                        "Group: TGroupBox\r\n"),
              std::string::npos);
    // Six spaces make this a property of the tab widget, which itself stands at four.
    EXPECT_NE(text.find("      ActivePage = Page2\r\n"), std::string::npos);
}

// Each text goes straight to one component inside the window, while the window stays the root for
// looking up names. Memo does exist there, so ActivePage = Memo is refused for not being a page,
// not for being unknown. A character set of 256 is one more than a byte can hold. The texts end
// without CR LF after "end", which the reader accepts.
TEST(StandardClasses, ValuesAWidgetCannotTakeAreRefused) {
    TestWindow w;
    struct Case {
        QObject* target;
        const char* text;
        const char* error;
    } cases[] = {
        {w.pages, "object Pages: TPageControl\r\nActivePage = Memo\r\nend",
         "Error reading Pages.ActivePage: Invalid property value"},
        {w.memo, "object Memo: TMemo\r\nFont.Charset = 256\r\nend",
         "Error reading Memo.Font.Charset: Invalid property value"},
        {w.memo, "object Memo: TMemo\r\nFont.Colour = clRed\r\nend",
         "Error reading Memo.Font.Colour: Property does not exist"},
        {w.edit, "object Edit: TEdit\r\nMaxLength = -1\r\nend",
         "Error reading Edit.MaxLength: Invalid property value"},
        {w.status, "object StatusBar1: TStatusBar\r\nPanels = <>\r\nend",
         "Error reading StatusBar1.Panels: Property does not exist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadComponentText(c.text, c.target, &w.window);
            // Reached only when nothing was thrown. Without it, a value that was wrongly accepted
            // would let the case pass.
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.error);
        }
    }
}

// The height is negative and in pixels. Point sizes are converted at 96 dots per inch: 9 points
// are 9 * 96 / 72 = 12 pixels, and 8 points are 10.67, rounded to 11. A size already in pixels is
// just negated.
TEST(StandardClasses, FontHeightIsTheNegativePixelHeight) {
    QFont points("Terminal");
    points.setPointSize(9);
    EXPECT_EQ(FontHeight(points), -12);
    points.setPointSize(8);
    EXPECT_EQ(FontHeight(points), -11);
    QFont pixels = pixelFont("Terminal", 19);
    EXPECT_EQ(FontHeight(pixels), -19);
    // The way back drops the sign and stores a pixel size, so -12 becomes 12.
    SetFontHeight(pixels, -12);
    EXPECT_EQ(pixels.pixelSize(), 12);
    // A height of 0 names no size, so the font keeps the 12 pixels it has.
    SetFontHeight(pixels, 0);
    EXPECT_EQ(pixels.pixelSize(), 12);
}
