// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/Memo.h"

#include "ShownMemo.h"
#include "WaitUntil.h"
#include "platform/widgets/LineStore.h"

#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A shown pane with a fixed-pitch font, so a (line, column) has a known place on screen.
class MemoTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each TEST_F, so caret, selection, search and colours start
    // afresh every time. The clipboard belongs to the application and does carry over from one
    // test to the next.
    void SetUp() override { ShowFixedPitch(memo, 320); }

    // The events are pumped because scroll ranges and repaints follow a change of the text on a
    // later turn of the event loop; at() and the key tests read the scroll bars straight after
    // this.
    void fill(const QStringList& lines) {
        memo.setLines(lines);
        pumpEvents();
    }

    // The viewport point just right of the boundary before the column.
    QPoint at(int line, int column) {
        // Works only with a fixed-pitch font, where the width of one M serves for every column.
        // With an advance of 8, a line height of 16 and nothing scrolled, at(1, 3) is x = 2 + 24 +
        // 1 = 27 and y = 16 + 8 = 24, the middle of the row.
        QFontMetricsF fm(memo.font());
        const int lineHeight = int(std::ceil(fm.lineSpacing()));
        // The two scroll bars count in different units: the horizontal value is pixels and is
        // taken off x, the vertical one is lines and is taken off the line number. The result may
        // lie outside the viewport for a place that is scrolled away.
        const qreal x =
            2 + fm.horizontalAdvance(QLatin1Char('M')) * column - memo.horizontalScrollBar()->value();
        return QPoint(int(std::lround(x)) + 1,
                      (line - memo.verticalScrollBar()->value()) * lineHeight + lineHeight / 2);
    }

    QScrollBar* vbar() { return memo.verticalScrollBar(); }
    QScrollBar* hbar() { return memo.horizontalScrollBar(); }

    TMemo memo;
};

QStringList numbered(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QString("line %1").arg(i);
    return lines;
}

// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    // An event filter sees an event before its target does. Qt removes the filter when this object
    // is destroyed, so a counter may end before the widget it watches.
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints and is not changed by being
        // counted.
        return false;
    }
    int paints = 0;
};

} // namespace

TEST_F(MemoTest, AppendSplitsAtLineBreaksAndKeepsEverythingElse) {
    struct Case {
        QString appended;
        QStringList lines;
    } cases[] = {
        {"200- user1 1234", {"200- user1 1234"}},
        {"", {""}},
        {"first\nsecond", {"first", "second"}},
        {"first\r\nsecond\r\n", {"first", "second", ""}},
        {"  leading and trailing  ", {"  leading and trailing  "}},
        {"tab\there\rcr", {"tab\there\rcr"}},
    };
    // Only "\n" and "\r\n" break a line; a lone "\r" or a tab stays in the text. A break at the
    // very end opens one more, empty line, so "first\r\nsecond\r\n" makes three lines, and an
    // empty string still adds one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appended.toStdString());
        memo.clear();
        memo.append(c.appended);
        EXPECT_EQ(memo.Lines(), c.lines);
        EXPECT_EQ(memo.lineCount(), c.lines.size());
    }
}

TEST_F(MemoTest, LinesAreKeptInOrderAndClearEmptiesThePane) {
    for (const QString& line : numbered(5000))
        memo.append(line);
    EXPECT_EQ(memo.lineCount(), 5000);
    EXPECT_EQ(memo.line(0), "line 0");
    EXPECT_EQ(memo.line(4999), "line 4999");
    EXPECT_EQ(memo.Lines(), numbered(5000));
    // An index before the first line or past the last gives an empty string; 4999 is the last
    // valid one here.
    EXPECT_EQ(memo.line(-1), QString());
    EXPECT_EQ(memo.line(5000), QString());

    // Everything is selected first so that clear() has a selection to drop, whose ends would
    // otherwise name lines that are gone.
    memo.selectAll();
    memo.clear();
    EXPECT_EQ(memo.lineCount(), 0);
    EXPECT_TRUE(memo.selectedText().isEmpty());
    EXPECT_TRUE(waitUntil([&] { return vbar()->maximum() == 0; }));

    memo.setLines({"a", "b"});
    EXPECT_EQ(memo.Lines(), QStringList({"a", "b"}));
}

TEST_F(MemoTest, SelectedTextSpansLinesInEitherDirection) {
    fill({"alpha", "beta", "gamma"});
    struct Case {
        int fromLine, fromColumn, toLine, toColumn;
        QString text;
    } cases[] = {
        {0, 1, 0, 3, "lp"},
        {0, 3, 2, 2, "ha\nbeta\nga"},
        {2, 2, 0, 3, "ha\nbeta\nga"},
        {1, 0, 2, 0, "beta\n"},
        {0, 5, 1, 0, "\n"},
        {1, 2, 1, 2, ""},
        {-3, -1, 9, 99, "alpha\nbeta\ngamma"},
    };
    // Columns are boundaries between characters, so 1 to 3 in "alpha" is "lp", and {0, 5} to {1,
    // 0} holds just the line break. The ends may come in either order. Ends outside the text are
    // pulled to its edges: {-3, -1} becomes the very start and {9, 99} the end of "gamma".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        memo.select(c.fromLine, c.fromColumn, c.toLine, c.toColumn);
        EXPECT_EQ(memo.selectedText(), c.text);
    }
    memo.selectAll();
    EXPECT_EQ(memo.selectedText(), "alpha\nbeta\ngamma");
}

TEST_F(MemoTest, CopyPutsTheSelectionOnTheClipboardAndAnEmptyOneLeavesIt) {
    fill({"alpha", "beta"});
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    memo.select(0, 0, 0, 0);
    memo.copyToClipboard();
    EXPECT_EQ(clipboard->text(), "before");

    memo.select(0, 2, 1, 2);
    memo.copyToClipboard();
    EXPECT_EQ(clipboard->text(), "pha\nbe");
}

TEST_F(MemoTest, MouseSelectsByDragShiftClickAndDoubleClick) {
    fill({"alpha", "beta user_1 x", "gamma"});
    QWidget* view = memo.viewport();

    QTest::mousePress(view, Qt::LeftButton, {}, at(0, 2));
    QTest::mouseMove(view, at(1, 3));
    QTest::mouseRelease(view, Qt::LeftButton, {}, at(1, 3));
    EXPECT_EQ(memo.selectedText(), "pha\nbet");

    QTest::mouseClick(view, Qt::LeftButton, {}, at(0, 1));
    EXPECT_EQ(memo.selectedText(), "");
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, at(2, 2));
    EXPECT_EQ(memo.selectedText(), "lpha\nbeta user_1 x\nga");

    // Column 7 lies inside "user_1", which takes columns 5 to 11; the underscore and the digit
    // count as parts of the word.
    QTest::mouseDClick(view, Qt::LeftButton, {}, at(1, 7));
    EXPECT_EQ(memo.selectedText(), "user_1");

    // Below the last line selects to its end.
    QTest::mousePress(view, Qt::LeftButton, {}, at(2, 3));
    // No move is sent before this release, so the place of the release has to extend the selection
    // by itself. The pointer is still at column 3, yet the selection runs to the end of the line,
    // since it is below the text.
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(at(2, 3).x(), view->height() - 2));
    EXPECT_EQ(memo.selectedText(), "ma");
}

TEST_F(MemoTest, DraggingPastTheBottomKeepsScrollingAndSelecting) {
    fill(numbered(200));
    QWidget* view = memo.viewport();
    QTest::mousePress(view, Qt::LeftButton, {}, at(0, 0));
    // A single move is sent and the pointer then rests 20 pixels below the viewport, so any
    // further scrolling has to come from the pane itself and not from more mouse events.
    QTest::mouseMove(view, QPoint(10, view->height() + 20));
    EXPECT_TRUE(waitUntil([&] { return vbar()->value() >= 3; }));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(10, view->height() + 20));
    EXPECT_TRUE(memo.selectedText().startsWith("line 0\nline 1\nline 2\n"));
    const int scrolled = vbar()->value();
    pumpEvents();
    EXPECT_EQ(vbar()->value(), scrolled) << "scrolling must stop with the release";
}

TEST_F(MemoTest, CtrlCCopiesAndCtrlASelectsAllWhileFocused) {
    fill({"alpha", "beta"});
    memo.setFocus();
    // Emptied so that "bet" can only have come from the key press that follows.
    QGuiApplication::clipboard()->clear();
    memo.select(1, 0, 1, 3);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "bet");

    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(memo.selectedText(), "alpha\nbeta");
}

TEST_F(MemoTest, TypingAndPastingChangeNothing) {
    fill({"alpha", "beta"});
    memo.setFocus();
    // With both lines selected and text on the clipboard, a key that did edit would delete or
    // replace what is selected, and the comparison at the end would show it.
    memo.selectAll();
    QGuiApplication::clipboard()->setText("pasted");
    QTest::keyClicks(&memo, "typed");
    for (int key : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::Key_Tab})
        QTest::keyClick(&memo, Qt::Key(key));
    QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(memo.Lines(), QStringList({"alpha", "beta"}));
}

TEST_F(MemoTest, KeysMoveTheCaretAndTheViewFollowsIt) {
    QStringList lines = numbered(300);
    // One line far wider than the viewport gives the horizontal bar a range; without it the steps
    // to the ends of the wide line below would prove nothing.
    lines[10] = QString(400, 'w');
    fill(lines);
    memo.setFocus();
    const int page = vbar()->pageStep();
    ASSERT_GT(page, 2);
    ASSERT_GT(hbar()->maximum(), 0);
    const int last = 299, lastLength = int(lines[last].size());
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::pair<int, int> caret;
        int vertical, horizontal;
    } cases[] = {
        {Qt::Key_Down, {}, {1, 0}, 0, 0},
        {Qt::Key_End, {}, {1, 6}, 0, 0},
        {Qt::Key_Right, {}, {2, 0}, 0, 0},
        {Qt::Key_Left, {}, {1, 6}, 0, 0},
        {Qt::Key_Home, {}, {1, 0}, 0, 0},
        {Qt::Key_Left, {}, {0, 6}, 0, 0},
        {Qt::Key_Up, {}, {0, 6}, 0, 0},
        {Qt::Key_PageDown, {}, {page, 6}, page, 0},
        {Qt::Key_PageUp, {}, {0, 6}, 0, 0},
        {Qt::Key_End, Qt::ControlModifier, {last, lastLength}, vbar()->maximum(), 0},
        {Qt::Key_Right, {}, {last, lastLength}, vbar()->maximum(), 0},
        {Qt::Key_Down, {}, {last, lastLength}, vbar()->maximum(), 0},
        {Qt::Key_Home, Qt::ControlModifier, {0, 0}, 0, 0},
        {Qt::Key_Left, {}, {0, 0}, 0, 0},
        {Qt::Key_Down, {}, {1, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QTest::keyClick(&memo, c.key, c.modifiers);
        EXPECT_EQ(memo.caret(), c.caret);
        EXPECT_EQ(vbar()->value(), c.vertical);
        EXPECT_EQ(hbar()->value(), c.horizontal);
        EXPECT_TRUE(memo.selectedText().isEmpty());
    }
    // The wide line: its end scrolls the view as far right as it goes, its start back.
    for (int i = 1; i < 10; ++i)
        QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_End);
    EXPECT_EQ(memo.caret(), std::pair(10, 400));
    EXPECT_EQ(hbar()->value(), hbar()->maximum());
    QTest::keyClick(&memo, Qt::Key_Home);
    EXPECT_EQ(hbar()->value(), 0);
}

TEST_F(MemoTest, ShiftWithTheCaretKeysSelectsAndCtrlCCopiesIt) {
    fill({"first line", "second", "third"});
    memo.setFocus();
    const struct {
        const char* name;
        std::vector<QKeyCombination> keys;
        QString selected;
    } cases[] = {
        {"the first line", {Qt::CTRL | Qt::Key_Home, Qt::SHIFT | Qt::Key_End}, "first line"},
        {"a word back",
         {Qt::CTRL | Qt::Key_Home, Qt::Key_End, Qt::SHIFT | Qt::Key_Left, Qt::SHIFT | Qt::Key_Left},
         "ne"},
        {"over a line break", {Qt::CTRL | Qt::Key_Home, Qt::Key_End, Qt::SHIFT | Qt::Key_Right}, "\n"},
        {"two lines down",
         {Qt::CTRL | Qt::Key_Home, Qt::SHIFT | Qt::Key_Down, Qt::SHIFT | Qt::Key_Down},
         "first line\nsecond\n"},
        {"to the text's end", {Qt::Key_Down, Qt::SHIFT | Qt::CTRL | Qt::Key_End}, "second\nthird"},
        {"a move without Shift ends it", {Qt::SHIFT | Qt::Key_Up, Qt::Key_Right}, ""},
        {"all", {Qt::CTRL | Qt::Key_A}, "first line\nsecond\nthird"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the caret at the start with nothing selected. The cases whose keys do not begin
        // with Ctrl+Home rely on this, such as the one that goes Down first and then selects from
        // "second".
        memo.select(0, 0, 0, 0);
        for (const QKeyCombination k : c.keys)
            QTest::keyClick(&memo, k.key(), k.keyboardModifiers());
        EXPECT_EQ(memo.selectedText(), c.selected);
        // A known text on the clipboard tells a copy that did nothing from one that worked: with
        // an empty selection it has to be there still.
        QGuiApplication::clipboard()->setText("before");
        QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.selected.isEmpty() ? "before" : c.selected);
    }
}

TEST_F(MemoTest, NewLinesLeaveACaretPlacedAboveTheEnd) {
    fill(numbered(5));
    memo.setFocus();
    // Down and Right bring the caret from {0, 0} to {1, 1}. An empty pane scrolls to its end as
    // lines are appended to it, but here the view has to stay with the caret, and the events are
    // pumped below so that a pending scroll would show.
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_Right);
    for (const QString& line : numbered(500))
        memo.append(line);
    pumpEvents();
    EXPECT_EQ(memo.caret(), std::pair(1, 1));
    EXPECT_EQ(vbar()->value(), 0);
}

TEST_F(MemoTest, CaretAndSelectionChangesAreToldOnceEach) {
    fill({"alpha", "beta"});
    memo.setFocus();
    int moves = 0, selections = 0;
    // Connected after the text and the focus are set, so signals from the preparation are not
    // counted.
    QObject::connect(&memo, &TMemo::caretMoved, [&] { ++moves; });
    QObject::connect(&memo, &TMemo::selectionChanged, [&] { ++selections; });
    const struct {
        const char* name;
        std::function<void()> act;
        int moves, selections;
    } cases[] = {
        {"a key moves the caret", [&] { QTest::keyClick(&memo, Qt::Key_Right); }, 1, 0},
        {"a key that cannot move", [&] { QTest::keyClick(&memo, Qt::Key_Up); }, 0, 0},
        {"shift selects", [&] { QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier); }, 1, 1},
        {"a move ends the selection", [&] { QTest::keyClick(&memo, Qt::Key_Down); }, 1, 1},
        {"a click places the caret",
         [&] { QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, at(0, 3)); }, 1, 0},
        {"a shift click selects",
         [&] { QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1, 2)); }, 1, 1},
        {"select all", [&] { memo.selectAll(); }, 1, 1},
    };
    // The cases build on one another. Shift selects from the caret the first key left, and the
    // next plain key can report a changed selection only because there is one to end. A change
    // that sets both caret and selection reports each of them once, and a key that moves nothing
    // reports neither.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        moves = selections = 0;
        c.act();
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(selections, c.selections);
    }
}

TEST_F(MemoTest, WithTheFocusThePaneDrawsAFrameAndTheCaret) {
    fill({" alpha"});
    memo.setColor(Qt::white);
    memo.setFontColor(Qt::black);
    // Showing the pane may have given it the focus, so it is taken away before the first picture.
    // The two pictures then differ in the focus alone, and checking both shows that neither the
    // frame nor the caret's ink was there anyway.
    memo.clearFocus();
    pumpEvents();
    const QImage without = memo.viewport()->grab().toImage();
    memo.setFocus();
    ASSERT_TRUE(waitUntil([this] { return memo.hasFocus(); }));
    const QImage with = memo.viewport()->grab().toImage();
    const QColor frame = memo.palette().color(QPalette::Highlight);
    EXPECT_EQ(QColor(with.pixel(with.width() / 2, 0)), frame);
    EXPECT_NE(QColor(without.pixel(without.width() / 2, 0)), frame);
    // The caret: ink at the start of the line, before the blank that begins it.
    const QPoint caret(2, at(0, 0).y());
    // The text is black on white, so a lightness below 128 is ink. The x of 2 is the left edge
    // that at() reckons columns from.
    EXPECT_LT(QColor(with.pixel(caret)).lightness(), 128);
    EXPECT_GT(QColor(without.pixel(caret)).lightness(), 128);
}

TEST_F(MemoTest, AppendsScrollToTheEndAndPaintOncePerTurn) {
    PaintCounter counter(memo.viewport());
    pumpEvents();
    // Paints still due from showing the pane are let through first and then left out of the count.
    counter.paints = 0;
    for (const QString& line : numbered(20000))
        memo.append(line);
    EXPECT_EQ(counter.paints, 0) << "appending must not paint line by line";
    // Ranges and position are brought up to date in a later turn, so they are waited for; right
    // after the loop above they may still be the old ones.
    EXPECT_TRUE(waitUntil([&] { return vbar()->maximum() > 0 && vbar()->value() == vbar()->maximum(); }));
    EXPECT_TRUE(waitUntil([&] { return counter.paints > 0; }));
    EXPECT_LE(counter.paints, 3);
    // The last line shows: the view's first line plus its rows reach it.
    EXPECT_GE(vbar()->value() + vbar()->pageStep(), memo.lineCount());
    // The bar's value is the first line shown, so it has to stay below the number of lines or the
    // view would stand past the text.
    EXPECT_LT(vbar()->value(), memo.lineCount());
}

TEST_F(MemoTest, ScrollRangesFollowTheFontAndTheSize) {
    fill(numbered(300));
    const int rows = vbar()->pageStep();
    QFont big = memo.font();
    big.setPixelSize(24);
    memo.setFont(big);
    EXPECT_TRUE(waitUntil([&] { return vbar()->pageStep() < rows; }));
    // The last position puts the last line on the bottom row: 300 lines with 12 rows in view would
    // give a maximum of 288.
    EXPECT_EQ(vbar()->maximum(), memo.lineCount() - vbar()->pageStep());

    const int bigRows = vbar()->pageStep();
    memo.resize(memo.width(), memo.height() * 2);
    EXPECT_TRUE(waitUntil([&] { return vbar()->pageStep() > bigRows; }));
}

TEST_F(MemoTest, ColoursArePaintedAndKept) {
    fill({"XXXXXXXXXXXXXXXXXXXXXXXX", "XXXXXXXXXXXXXXXXXXXXXXXX"});
    memo.setColor(QColor(0, 0, 128));
    memo.setFontColor(QColor(255, 255, 0));
    EXPECT_EQ(memo.Color(), QColor(0, 0, 128));
    EXPECT_EQ(memo.fontColor(), QColor(255, 255, 0));

    // grab() paints the widget there and then, so the new colours need no turn of the event loop.
    // The pixel near the bottom right corner lies below both lines and shows the background alone.
    const QImage picture = memo.viewport()->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(picture.width() - 2, picture.height() - 2)), QColor(0, 0, 128));
    bool textSeen = false;
    for (int y = 0; y < at(1, 0).y() && !textSeen; ++y)
        for (int x = 0; x < 100 && !textSeen; ++x)
            textSeen = QColor(picture.pixel(x, y)) == QColor(255, 255, 0);
    EXPECT_TRUE(textSeen) << "the text must be drawn in the font colour";
}

TEST_F(MemoTest, AVeryLongLineScrollsAndSelectsToItsEnd) {
    const QString longLine = QString(200000, 'a') + "END";
    fill({"short", longLine, "after"});
    // The bar counts pixels, and each of the 200003 columns is several pixels wide, so the range
    // exceeds the number of characters.
    EXPECT_GT(hbar()->maximum(), 200000);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_End);
    EXPECT_EQ(hbar()->value(), hbar()->maximum());

    // The end of the line is drawn where the view now stands.
    memo.setColor(Qt::white);
    memo.setFontColor(Qt::black);
    const QImage picture = memo.viewport()->grab().toImage();
    const int y = at(1, 0).y();
    bool inkSeen = false;
    for (int x = 0; x < picture.width() && !inkSeen; ++x)
        inkSeen = QColor(picture.pixel(x, y)).lightness() < 128;
    EXPECT_TRUE(inkSeen);

    // With the view at the line's end, column 0 is far to the left of the viewport and the point
    // has a large negative x. at() is asked again for the second click, so it fits wherever the
    // first click left the view.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, at(1, 0));
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(1, longLine.size() - 3));
    EXPECT_EQ(memo.selectedText(), longLine.left(longLine.size() - 3));
}

TEST_F(MemoTest, RightClickKeepsTheSelectionAndAsksForTheWindowsMenu) {
    fill({"alpha", "beta"});
    memo.setContextMenuPolicy(Qt::CustomContextMenu);
    QList<QPoint> requests;
    QObject::connect(&memo, &QWidget::customContextMenuRequested, [&](const QPoint& p) { requests << p; });
    memo.select(0, 1, 1, 2);
    QTest::mouseClick(memo.viewport(), Qt::RightButton, {}, at(1, 3));
    // A simulated click brings no request for a menu, so that event is sent separately. The click
    // is at column 3, just past the end of the selection at column 2: even a right click outside
    // the selection has to leave it alone. The request carries the viewport's own coordinates.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at(1, 3), memo.viewport()->mapToGlobal(at(1, 3)));
    QCoreApplication::sendEvent(memo.viewport(), &menu);
    EXPECT_EQ(memo.selectedText(), "lpha\nbe");
    EXPECT_EQ(requests, QList<QPoint>({at(1, 3)}));
}

TEST_F(MemoTest, ColourCodesAreDrawnAsColoursAndTakeNoColumn) {
    memo.setColor(Qt::white);
    memo.setFontColor(Qt::black);
    const std::string red = "\x1b[41m    \x1b[0m|";
    memo.appendBytes(red);
    memo.appendBytes("\x1b[1;34m#\x1b[0m box \x1b[2J");
    memo.appendBytes("    |");
    pumpEvents();
    // line() gives the stored text with its codes and shownLine() the text without them. The code
    // ending in J sets no colour but is hidden just the same.
    EXPECT_EQ(memo.line(0), QString::fromLatin1(red.c_str()));
    EXPECT_EQ(memo.shownLine(0), "    |");
    EXPECT_EQ(memo.shownLine(1), "# box ");

    const QImage picture = memo.viewport()->grab().toImage();
    const QPoint inRed = at(0, 1);
    EXPECT_EQ(QColor(picture.pixel(inRed.x() + 2, inRed.y())), QColor(0xcd, 0, 0));
    EXPECT_EQ(QColor(picture.pixel(at(2, 1).x() + 2, at(2, 1).y())), QColor(Qt::white));
    // The bar after the coloured blanks stands where the one in the plain line does.
    auto inkColumns = [&](int line) {
        // Each dark pixel adds its x, so a pixel column with three of them appears three times,
        // and equal lists mean the same amount of ink in the same places. The red ground has a
        // lightness of 102 and so does not count as ink.
        std::vector<int> xs;
        for (int x = at(line, 4).x() - 1; x < at(line, 5).x(); ++x)
            for (int y = at(line, 0).y() - 4; y <= at(line, 0).y() + 4; ++y)
                if (QColor(picture.pixel(x, y)).lightness() < 100) xs.push_back(x);
        return xs;
    };
    // Checked first, as two empty lists would also compare equal.
    EXPECT_FALSE(inkColumns(2).empty());
    EXPECT_EQ(inkColumns(0), inkColumns(2));
    // Bold blue draws as bright blue: its most saturated pixel still holds red.
    int leastRed = 256;
    for (int x = at(1, 0).x() - 1; x < at(1, 1).x(); ++x)
        for (int y = at(1, 0).y() - 6; y <= at(1, 0).y() + 6; ++y) {
            const QColor c(picture.pixel(x, y));
            // Blending with the white background raises the red part, so the lowest value comes
            // from the pixel nearest to the pure colour. If no blue pixel is found, leastRed stays
            // 256 and the upper bound below fails.
            if (c.blue() > c.red() + 50) leastRed = std::min(leastRed, c.red());
        }
    EXPECT_GE(leastRed, 0x50);
    EXPECT_LE(leastRed, 0x60);
}

TEST_F(MemoTest, SelectionAndCopyTakeTheTextWithoutCodes) {
    memo.appendBytes("\x1b[31mred\x1b[0m and \x1b[32mgreen\x1b[0m");
    memo.appendBytes("second\x07 line");
    // Columns count the shown text: column 4 of "red and green" is the "a" of "and", although the
    // stored line has codes before it. The control byte in the second line is left out as well,
    // but Lines() still returns both lines as they came.
    memo.select(0, 4, 1, 6);
    EXPECT_EQ(memo.selectedText(), "and green\nsecond");
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "red and green\nsecond line");
    EXPECT_EQ(memo.Lines(), QStringList({"\x1b[31mred\x1b[0m and \x1b[32mgreen\x1b[0m", "second\x07 line"}));
}

TEST_F(MemoTest, BytesAreWindows1252AndOtherTextIsKeptWhole) {
    // The bytes e9, 80 and 9f are é, € and Ÿ in Windows-1252. The next line holds characters that
    // encoding lacks, which append() has to keep as well.
    memo.appendBytes("caf\xe9 \x80 \x9f");
    memo.append(QString::fromUtf8("\xe2\x94\x82 \xf0\x9f\x98\x80 \x1b[31mred"));
    EXPECT_EQ(memo.line(0), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xc5\xb8"));
    EXPECT_EQ(memo.shownLine(1), QString::fromUtf8("\xe2\x94\x82 \xf0\x9f\x98\x80 red"));
    memo.select(1, 0, 1, 100);
    EXPECT_EQ(memo.selectedText(), memo.shownLine(1));
}

TEST_F(MemoTest, TheOldestLinesGoPastTheCapAndTheFirstLineCountsThem) {
    memo.appendBytes("first");
    // Starts at 1 because "first" is already one line, so the loop ends exactly at the cap with
    // nothing dropped.
    for (int i = 1; i < TMemo::kMaxLines; ++i)
        memo.appendBytes("x");
    EXPECT_EQ(memo.lineCount(), TMemo::kMaxLines);
    EXPECT_EQ(memo.line(0), "first");
    // The notice takes up a line itself, so one line too many costs two: "first" and the first
    // "x". After that each new line costs one, and ten more bring the count to 12.
    memo.appendBytes("one more");
    EXPECT_EQ(memo.lineCount(), TMemo::kMaxLines);
    EXPECT_EQ(memo.line(0), "[2 earlier lines dropped]");
    EXPECT_EQ(memo.line(TMemo::kMaxLines - 1), "one more");
    for (int i = 0; i < 10; ++i)
        memo.appendBytes("y");
    EXPECT_EQ(memo.lineCount(), TMemo::kMaxLines);
    EXPECT_EQ(memo.line(0), "[12 earlier lines dropped]");
    EXPECT_EQ(memo.line(1), "x");
    memo.clear();
    memo.appendBytes("fresh");
    EXPECT_EQ(memo.Lines(), QStringList({"fresh"}));
}

TEST_F(MemoTest, TheOldestLinesGoPastTheByteCapAndTheFirstLineCountsThem) {
    // Lines of 1 MiB, with the first one only five bytes long, keep the text just under the cap
    // after the loop: one line less than the cap's number of MiB, plus 5 bytes.
    const std::size_t kLine = std::size_t(1) << 20;
    const std::size_t lines = TMemo::kMaxBytes / kLine;
    memo.appendBytes("first");
    std::string bytes(kLine, 'a');
    for (std::size_t i = 1; i < lines; ++i)
        memo.appendBytes(bytes);
    EXPECT_EQ(memo.lineCount(), int(lines));
    EXPECT_EQ(memo.line(0), "first");
    // One more full line is past the cap: the oldest makes room for it, and the kept text
    // is then exactly the cap.
    bytes.back() = 'z';
    memo.appendBytes(bytes);
    EXPECT_EQ(memo.line(0), "[1 earlier lines dropped]");
    // The notice accounts for the one line more. It takes a line, but its own bytes push no
    // further text out.
    ASSERT_EQ(memo.lineCount(), int(lines) + 1);
    EXPECT_EQ(memo.line(1).size(), qsizetype(kLine));
    EXPECT_TRUE(memo.line(int(lines)).endsWith("az"));
    // A line that grows in pieces counts as it grows.
    memo.extendLastLine(std::string(kLine, 'b'));
    EXPECT_EQ(memo.line(0), "[2 earlier lines dropped]");
    ASSERT_EQ(memo.lineCount(), int(lines));
    EXPECT_EQ(memo.line(int(lines) - 1).size(), qsizetype(2 * kLine));
    // The three characters around the join: the "a" and "z" that ended the line before, and the
    // first "b" of the new piece.
    EXPECT_EQ(memo.line(int(lines) - 1).mid(qsizetype(kLine) - 2, 3), "azb");
}

TEST_F(MemoTest, ALineThatComesInPiecesIsOneLineToFindCopyAndSave) {
    const std::string piece(64 * 1024, 'x');
    memo.appendBytes("before");
    // The joined string is a temporary that lives until the end of this statement, which covers
    // the call that reads it through the view. The first four characters replace four of the
    // piece, so this part is still exactly 64 KiB long.
    memo.appendLines(std::vector<std::string_view>{"200-" + piece.substr(4)});
    memo.extendLastLine("needle" + piece);
    memo.extendLastLine("\x1b[31mred\x1b[0m end");
    memo.appendBytes("after");
    ASSERT_EQ(memo.lineCount(), 3);
    const QString shown = memo.shownLine(1);
    EXPECT_EQ(shown.size(), qsizetype(2 * piece.size() + 6 + 7));
    EXPECT_TRUE(shown.startsWith("200-x"));
    EXPECT_TRUE(shown.endsWith("xred end"));
    // Found across where the pieces met.
    memo.setSearch("xneedlex", false);
    ASSERT_TRUE(memo.findFrom(0, 0, false));
    // The match starts on the last "x" of the first piece, column 65535, and ends on the first "x"
    // after "needle".
    EXPECT_EQ(memo.selectedMatch(), std::pair(1, int(piece.size()) - 1));
    memo.selectAll();
    EXPECT_EQ(memo.selectedText(), "before\n" + shown + "\nafter");
    QBuffer saved;
    saved.open(QIODevice::WriteOnly);
    ASSERT_TRUE(memo.writeShownText(saved));
    // Saving ends every line with a line break, the last one too, while the selected text has
    // breaks only between lines.
    EXPECT_EQ(saved.data(), ("before\n" + shown + "\nafter\n").toUtf8());
}

TEST_F(MemoTest, AWideLineLooksTheSameWhereverItIsScrolledTo) {
    // The same text at the start of a short line, and far into a wide one scrolled to it:
    // the wide one is drawn from the part in view only, with its selection and matches.
    const qreal advance = QFontMetricsF(memo.font()).horizontalAdvance(QLatin1Char('M'));
    // Looks for the smallest number of columns whose width is a whole number of pixels, as the
    // scroll bar cannot stand on a fraction. With an advance of 7.2 that is 5 columns, or 36
    // pixels; 20000 columns are then skipped and the bar is set to 144000. Otherwise the letters
    // would fall on other fractions of a pixel and the pictures would differ.
    int step = 1;
    while (step < 64 && std::abs(step * advance - std::round(step * advance)) > 1e-6)
        ++step;
    ASSERT_LT(step, 64) << "no whole number of columns is a whole number of pixels";
    const int skipped = step * (20000 / step);
    const QString tail = "MARK " + QString(300, 'y');
    TMemo wide;
    wide.setFont(memo.font());
    wide.resize(memo.size());
    wide.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wide));
    memo.appendBytes(tail.toStdString());
    wide.appendBytes(QString(skipped, 'x').toStdString() + tail.toStdString());
    const int scrolled = int(std::round(skipped * advance));
    ASSERT_TRUE(waitUntil([&] { return wide.horizontalScrollBar()->maximum() >= scrolled; }));
    wide.horizontalScrollBar()->setValue(scrolled);
    // Both panes get the same selection and search relative to the tail, columns 2 to 7 of it, so
    // the highlights have to match as well as the letters.
    for (TMemo* pane : {&memo, &wide}) {
        const int at = pane == &wide ? skipped : 0;
        pane->select(0, at + 2, 0, at + 7);
        pane->setSearch("yyy", true);
    }
    pumpEvents();
    const QImage expected = memo.viewport()->grab().toImage();
    // Left of the text's start the wide line's earlier columns show in the margin.
    const int margin = int(std::ceil(advance));
    const QImage shown = wide.viewport()->grab().toImage();
    EXPECT_EQ(shown.copy(margin, 0, shown.width() - margin, shown.height()),
              expected.copy(margin, 0, expected.width() - margin, expected.height()));
}

// Reads the resident memory of this process in KiB, going through the status file word by word
// until the label and taking the number after it. Returns 0 if the label is not found.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name)
        if (name == "VmRSS:" && status >> value) return value;
    return 0;
}

TEST(MemoLongLineTest, ALineLongerThanTheCapKeepsItsEndAndGivesItsMemoryBack) {
    TMemo memo;
    memo.appendBytes("before");
    const long before = residentKb();
    const std::size_t kPiece = 64 * 1024;
    memo.appendLines(std::vector<std::string_view>{"200-start"});
    std::string piece(kPiece, 'x');
    // Nine is the length of "200-start". The loop goes on until 64 pieces past the cap, so the
    // line is cut many times over and not just once.
    std::size_t fed = 9;
    for (int i = 0; fed < TMemo::kMaxBytes + 64 * kPiece; ++i, fed += kPiece) {
        // Each piece ends in a letter of its own turn, and the last one stays in piece, which lets
        // the check of the line's end below tell that the newest bytes were kept.
        piece.back() = char('a' + i % 26);
        memo.extendLastLine(piece);
    }
    memo.extendLastLine("THE END");
    const long holding = residentKb();
    // Both sides are in KiB. The line may cost up to a quarter more than the cap, but not a second
    // copy of itself.
    EXPECT_LT(holding - before, long(TMemo::kMaxBytes / 1024) * 5 / 4);
    ASSERT_EQ(memo.lineCount(), 2);
    {
        // The block frees this copy before memory is read again; a QString takes two bytes for
        // each character, about twice the line's own size.
        const QString line = memo.line(1);
        EXPECT_LE(std::size_t(line.size()), TMemo::kMaxBytes);
        EXPECT_GE(std::size_t(line.size()), TMemo::kMaxBytes - kPiece);
        EXPECT_TRUE(line.startsWith(QString::fromLatin1(LineStore::kCutMark))) << line.left(20).toStdString();
        EXPECT_TRUE(line.endsWith(QString("xx") + QChar::fromLatin1(piece.back()) + "THE END"));
    }
    EXPECT_EQ(memo.shownLine(0), "before");
    memo.clear();
    EXPECT_LT(residentKb() - before, 64 * 1024) << "held " << holding - before << " KiB with the line";
}
