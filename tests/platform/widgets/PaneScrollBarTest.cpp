// SPDX-License-Identifier: GPL-3.0-or-later
// The pane's scroll bars repaint when what they show changes, and only then.
#include "platform/widgets/PaneScrollBar.h"

#include "ShownMemo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Counts the paint events delivered to one widget from construction on, so a test builds it only
// once the widget's first paints are over.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        // False passes the event on, so the widget still paints while it is counted.
        return false;
    }
};

// Every repaint asked for has been done.
void settle() {
    // Handling one event can post another, such as an update that leads to a paint, hence several
    // rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(PaneScrollBar, RepaintsWhenWhatItShowsChangesAndOnlyThen) {
    const int kMany = 1'000'000;
    const struct {
        const char* name;
        int maximum, value; // before
        std::function<void(QScrollBar&)> change;
        bool repaints;
    } cases[] = {
        {"a long pane grows, followed at its end", kMany, kMany,
         [](QScrollBar& b) {
             // For a moment the value is 500 short of the new maximum; only the state after
             // setValue counts, and there the bar is at its end again.
             b.setRange(0, kMany + 500);
             b.setValue(kMany + 500);
         },
         false},
        {"a long pane grows, read at its top", kMany, 0, [](QScrollBar& b) { b.setRange(0, kMany + 500); },
         false},
        {"a short pane grows: the handle shrinks", 10, 10,
         [](QScrollBar& b) {
             // With a page step of 25 the handle's share falls from 25/35 to 25/45 of the groove,
             // which shows even though the value stays at the end.
             b.setRange(0, 20);
             b.setValue(20);
         },
         true},
        {"the end is left by a line", kMany, kMany, [](QScrollBar& b) { b.setValue(kMany - 1); }, true},
        {"the top is left by a line", kMany, 0, [](QScrollBar& b) { b.setValue(1); }, true},
        {"the handle moves", kMany, kMany, [](QScrollBar& b) { b.setValue(kMany / 2); }, true},
        {"the range empties", kMany, 0, [](QScrollBar& b) { b.setRange(0, 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPaneScrollBar bar(Qt::Vertical);
        bar.resize(16, 300);
        bar.setRange(0, c.maximum);
        bar.setPageStep(25);
        bar.setValue(c.value);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        settle();
        // Grabbing paints the widget too, so this comes before the counter exists, and the second
        // grab comes after the count is checked.
        const QImage before = bar.grab().toImage();
        PaintCount count(bar);
        {
            // The block ends this object before settle() runs, so the repaints are counted with
            // the whole group of changes finished.
            const TPaneScrollBar::Changes together(&bar);
            c.change(bar);
            bar.setPageStep(25); // as the pane sets it at every layout
        }
        settle();
        EXPECT_EQ(count.paints > 0, c.repaints);
        // A repaint left out would have drawn the very same bar.
        if (!c.repaints) {
            EXPECT_EQ(bar.grab().toImage(), before);
        }
    }
}

TEST(PaneScrollBar, APaneFollowingAStreamRepaintsItsBarOnlyAsItsHandleMoves) {
    TMemo memo;
    ShowFixedPitch(memo, 400);
    const auto append = [&memo](int lines) {
        // The views point into texts, which has to outlive the appendLines call.
        std::vector<std::string> texts(std::size_t(lines), "200- a line of a long reply");
        std::vector<std::string_view> views(texts.begin(), texts.end());
        memo.appendLines(views);
        memo.linesComplete();
        settle();
    };
    // Starting long keeps the handle nearly unchanged: the five later appends add 5,000 lines to
    // 200,000.
    append(200'000);
    QScrollBar* bar = memo.verticalScrollBar();
    ASSERT_EQ(bar->value(), bar->maximum());
    PaintCount count(*bar);
    for (int i = 0; i < 5; ++i)
        append(1000);
    EXPECT_EQ(count.paints, 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // Scrolled back to the top, the bar shows it.
    bar->setValue(0);
    settle();
    // This also proves that the counter sees this bar's paints, so the zero above means something.
    EXPECT_GT(count.paints, 0);
}
