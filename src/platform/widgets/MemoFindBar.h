// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The find bar of an output pane: a field searched as it is typed, "Previous" and "Next",
// "Match case", the match count and a close button. Enter and F3 go to the next match,
// Shift with either to the previous one; Escape closes the bar and gives the focus back
// to the pane. The pane does the finding, the highlighting and the counting.
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TMemo;

class TMemoFindBar : public QWidget {
    Q_OBJECT
public:
    // Hidden until opened.
    explicit TMemoFindBar(TMemo* memo, QWidget* parent = nullptr);

    // Ctrl+F opens the bar, F3 and Shift+F3 step, while scope is shown in the active window.
    void addShortcutsTo(QWidget* scope);

    // Shows the bar with its field focused and its text selected, and searches the text.
    void open();
    // Hides the bar, ends the highlighting and focuses the pane; the match stays selected.
    void closeBar();
    void findNext();
    void findPrevious();

    QLineEdit* field() const { return field_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QCheckBox* matchCase() const { return matchCase_; }
    QLabel* count() const { return count_; }
    QToolButton* closeButton() const { return close_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void search();
    void step(bool backwards);
    void showCount(qint64 current, qint64 total);

    TMemo* memo_;
    QLineEdit* field_;
    QPushButton* previous_;
    QPushButton* next_;
    QCheckBox* matchCase_;
    QLabel* count_;
    QToolButton* close_;
};
