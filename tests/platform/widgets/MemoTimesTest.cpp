// SPDX-License-Identifier: GPL-3.0-or-later
// The times of the output pane's lines: kept per run of lines, shown in a gutter before
// the text that selecting, copying, finding and the accessible text leave out, written
// by a save while shown.
#include "ShownMemo.h"
#include "WaitUntil.h"
#include "platform/widgets/LineTimes.h"
#include "platform/widgets/Memo.h"

#include <QAccessible>
#include <QBuffer>
#include <QDateTime>
#include <QFontMetricsF>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <string_view>
#include <vector>

namespace {

const QRegularExpression kTime("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}$");

class MemoTimes : public ::testing::Test {
protected:
    void SetUp() override { ShowFixedPitch(memo, 480); }
    // The viewport point just right of the boundary before the column, past the gutter
    // when the times are shown.
    QPoint at(int line, int column) {
        QFontMetricsF fm(memo.font());
        const qreal gutter = memo.showTimes() ? std::ceil(fm.horizontalAdvance("00:00:00.000 ")) : 0;
        const int lineHeight = int(std::ceil(fm.lineSpacing()));
        const qreal x = 2 + gutter + fm.horizontalAdvance(QLatin1Char('M')) * column -
                        memo.horizontalScrollBar()->value();
        return QPoint(int(std::lround(x)) + 1, line * lineHeight + lineHeight / 2);
    }
    void appendRun(const std::vector<std::string_view>& lines) { memo.appendLines(lines); }

    TMemo memo;
};

} // namespace

TEST(LineTimes, ARunsTimeHoldsUntilTheNextRunAndGoesWithItsLines) {
    LineTimes times;
    EXPECT_EQ(times.at(0), std::nullopt);
    times.note(0, 1000);
    times.note(3, 1000); // the same millisecond: the same run
    times.note(5, 2000);
    times.note(9, 3000);
    times.note(9, 3500); // no line came since the last note: it takes the newer time
    EXPECT_EQ(times.runs(), 3u);
    const struct {
        std::uint64_t id;
        std::optional<std::int64_t> msecs;
    } cases[] = {{0, 1000}, {4, 1000}, {5, 2000}, {8, 2000}, {9, 3500}, {1'000'000, 3500}};
    for (const auto& c : cases)
        EXPECT_EQ(times.at(c.id), c.msecs) << c.id;
    times.dropBefore(6);
    EXPECT_EQ(times.runs(), 2u);
    EXPECT_EQ(times.at(6), 2000);
    times.dropBefore(100);
    EXPECT_EQ(times.at(100), 3500);
    times.clear();
    EXPECT_EQ(times.at(100), std::nullopt);
}

TEST_F(MemoTimes, EachLineHasTheTimeItCameOffByDefaultInTheText) {
    EXPECT_FALSE(memo.showTimes());
    const QDateTime before = QDateTime::currentDateTime();
    memo.append("220 ready.");
    appendRun({"200-one", "200 two"});
    const QDateTime after = QDateTime::currentDateTime();
    for (int i = 0; i < memo.lineCount(); ++i) {
        const QString time = memo.timeText(i);
        ASSERT_TRUE(kTime.match(time).hasMatch()) << time.toStdString();
        const QTime t = QTime::fromString(time, "HH:mm:ss.zzz");
        if (before.date() != after.date()) continue; // midnight passed meanwhile
        EXPECT_GE(t, before.time()) << time.toStdString();
        EXPECT_LE(t, after.time()) << time.toStdString();
    }
    EXPECT_EQ(memo.shownLine(1), "200-one");
}

TEST_F(MemoTimes, TheGutterIsNoPartOfSelectingCopyingFindingOrTheAccessibleText) {
    memo.setShowTimes(true);
    memo.setLines({"alpha beta", "gamma 12:00"});
    QTest::qWait(0);
    // A click and a drag land on the text's own columns, the gutter left of them.
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, at(0, 2));
    QTest::mouseMove(memo.viewport(), at(1, 3));
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, at(1, 3));
    EXPECT_EQ(memo.selectedText(), "pha beta\ngam");
    memo.selectAll();
    EXPECT_EQ(memo.selectedText(), "alpha beta\ngamma 12:00");
    // The times hold ":" and digits; a find for them finds only the text's.
    memo.setSearch(":", true);
    ASSERT_TRUE(memo.findFrom(0, 0, false));
    EXPECT_EQ(memo.selectedMatch(), (std::pair{1, 8}));
    ASSERT_TRUE(memo.findNext(false));
    EXPECT_EQ(memo.selectedMatch(), (std::pair{1, 8}));
    memo.setSearch("", true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&memo);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    EXPECT_EQ(text->text(0, text->characterCount()), "alpha beta\ngamma 12:00");
    // The accessible places of the characters move right with the text.
    const QRect withGutter = text->characterRect(0);
    memo.setShowTimes(false);
    const QRect without = text->characterRect(0);
    EXPECT_EQ(withGutter.left() - without.left(),
              int(std::ceil(QFontMetricsF(memo.font()).horizontalAdvance("00:00:00.000 "))));
    EXPECT_EQ(text->offsetAtPoint(memo.viewport()->mapToGlobal(at(0, 3))), 3);
}

TEST_F(MemoTimes, ASaveWritesTheTimesWhileTheyAreShown) {
    memo.setLines({"alpha", "beta"});
    for (const bool shown : {false, true}) {
        memo.setShowTimes(shown);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(memo.writeShownText(out));
        const QList<QByteArray> lines = out.data().split('\n');
        ASSERT_EQ(lines.size(), 3);
        for (int i = 0; i < 2; ++i) {
            const QByteArray expected = QByteArray(i == 0 ? "alpha" : "beta");
            if (!shown) {
                EXPECT_EQ(lines[i], expected);
                continue;
            }
            EXPECT_EQ(lines[i].mid(13), expected);
            EXPECT_EQ(lines[i].left(12), memo.timeText(i).toLatin1());
            EXPECT_EQ(lines[i][12], ' ');
        }
    }
}

TEST_F(MemoTimes, TheTimesGoWithTheirLinesWhenTheOldestAreDropped) {
    memo.append("first");
    QTest::qWait(5);
    std::vector<std::string> bytes(TMemo::kMaxLines, "x");
    std::vector<std::string_view> run(bytes.begin(), bytes.end());
    memo.appendLines(run);
    // Line 0 tells of the dropped lines and has no time; the rest keep the run's.
    EXPECT_TRUE(memo.shownLine(0).endsWith("earlier lines dropped]")) << memo.shownLine(0).toStdString();
    EXPECT_EQ(memo.timeText(0), "");
    EXPECT_TRUE(kTime.match(memo.timeText(1)).hasMatch());
    EXPECT_EQ(memo.timeText(1), memo.timeText(memo.lineCount() - 1));
}
