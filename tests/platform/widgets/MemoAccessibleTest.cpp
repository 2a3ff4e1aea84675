// SPDX-License-Identifier: GPL-3.0-or-later
// The output pane through Qt's accessibility, as a screen reader reads it: its text line by
// line, the selection and the caret. Its announcements need the platform's bridge, which
// the offscreen platform lacks; the AT-SPI test of the program (tests/app) hears them.
#include "platform/widgets/Memo.h"

#include "QtPrinting.h"
#include "WaitUntil.h"

#include <QAccessible>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MemoAccessibleTest : public ::testing::Test {
protected:
    void SetUp() override {
        memo.setAccessibleName("Output");
        memo.resize(320, 200);
        memo.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
        iface = QAccessible::queryAccessibleInterface(&memo);
        ASSERT_NE(iface, nullptr);
        text = iface->textInterface();
        ASSERT_NE(text, nullptr);
    }
    TMemo memo;
    QAccessibleInterface* iface = nullptr;
    QAccessibleTextInterface* text = nullptr;
};

struct Span {
    QString text;
    int start, end;
};

Span spanOf(const std::function<QString(int*, int*)>& ask) {
    Span s{{}, -1, -1};
    s.text = ask(&s.start, &s.end);
    return s;
}

} // namespace

TEST_F(MemoAccessibleTest, ReadsTheShownLinesTheSelectionAndTheCaret) {
    memo.setLines({"first line", "\x1b[1;31mred\x1b[0m word", "", "last"});
    pumpEvents();
    EXPECT_EQ(iface->role(), QAccessible::EditableText);
    EXPECT_EQ(iface->text(QAccessible::Name), QString("Output"));
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->state().multiLine);

    // The colour codes are the picture only: the text is what is shown.
    const QString all = "first line\nred word\n\nlast";
    ASSERT_EQ(text->characterCount(), all.size());
    EXPECT_EQ(text->text(0, text->characterCount()), all);
    for (const auto& [from, to] : {std::pair{6, 14}, {10, 11}, {19, 21}, {0, 0}, {21, 25}})
        EXPECT_EQ(text->text(from, to), all.mid(from, to - from)) << from << ".." << to;

    const struct {
        const char* name;
        std::function<QString(int*, int*)> ask;
        Span expected;
    } spans[] = {
        {"line at 12",
         [&](int* s, int* e) { return text->textAtOffset(12, QAccessible::LineBoundary, s, e); },
         {"red word\n", 11, 20}},
        {"line at the line break",
         [&](int* s, int* e) { return text->textAtOffset(10, QAccessible::LineBoundary, s, e); },
         {"first line\n", 0, 11}},
        {"last line",
         [&](int* s, int* e) { return text->textAtOffset(23, QAccessible::LineBoundary, s, e); },
         {"last", 21, 25}},
        {"word at 12",
         [&](int* s, int* e) { return text->textAtOffset(12, QAccessible::WordBoundary, s, e); },
         {"red", 11, 14}},
        {"line before 11",
         [&](int* s, int* e) { return text->textBeforeOffset(11, QAccessible::LineBoundary, s, e); },
         {"first line\n", 0, 11}},
        {"line after 0",
         [&](int* s, int* e) { return text->textAfterOffset(0, QAccessible::LineBoundary, s, e); },
         {"red word\n", 11, 20}},
        {"character at 11",
         [&](int* s, int* e) { return text->textAtOffset(11, QAccessible::CharBoundary, s, e); },
         {"r", 11, 12}},
    };
    for (const auto& s : spans) {
        SCOPED_TRACE(s.name);
        const Span got = spanOf(s.ask);
        EXPECT_EQ(got.text, s.expected.text);
        EXPECT_EQ(got.start, s.expected.start);
        EXPECT_EQ(got.end, s.expected.end);
    }

    // A selection made in the pane, from "word" on line 1 to "la" on line 3.
    memo.select(1, 4, 3, 2);
    ASSERT_EQ(text->selectionCount(), 1);
    int start = -1, end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 15);
    EXPECT_EQ(end, 23);
    EXPECT_EQ(text->text(start, end), memo.selectedText());
    EXPECT_EQ(text->cursorPosition(), 23);

    // A selection and a caret set by the reader.
    text->setSelection(0, 0, 5);
    EXPECT_EQ(memo.selectedText(), QString("first"));
    text->setCursorPosition(11);
    EXPECT_EQ(text->selectionCount(), 0);
    EXPECT_EQ(memo.caret(), std::pair(1, 0));

    // Where a character is drawn, and back.
    const QRect r = text->characterRect(12);
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(text->offsetAtPoint(r.center()), 12);
}

TEST_F(MemoAccessibleTest, ALastLineThatGrowsInPiecesIsReadWhole) {
    memo.setLines({"first", "200-one"});
    pumpEvents();
    ASSERT_EQ(text->characterCount(), 13);
    memo.extendLastLine(" two");
    pumpEvents();
    EXPECT_EQ(text->characterCount(), 17);
    EXPECT_EQ(text->text(0, text->characterCount()), "first\n200-one two");
}
