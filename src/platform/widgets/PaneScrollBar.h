// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane's scroll bars. A reply that streams in changes the range at every
// layout while the handle, long at its least size at the bottom, stays where it was
// drawn: changes made together (Changes) repaint the bar only if what it shows differs
// once they are all made: the handle's place or size, either end reached or left, the
// range emptied or filled. A change made alone repaints it as ever.
#include <QRect>
#include <QScrollBar>

class TPaneScrollBar : public QScrollBar {
public:
    explicit TPaneScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // While one lives, the bar's changes wait for its end to be looked at. They nest.
    class Changes {
    public:
        explicit Changes(QScrollBar* bar);
        ~Changes();
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;

    private:
        TPaneScrollBar* bar_;
    };

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool empty = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const;
    void endChanges();

    Look drawn_;
    bool painted_ = false;
    int changing_ = 0;
    bool changed_ = false;
};
