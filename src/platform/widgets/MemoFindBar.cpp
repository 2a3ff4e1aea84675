// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MemoFindBar.h"

#include "platform/widgets/Memo.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

// Turns typing, buttons and shortcuts into searches of one memo and shows how many matches there
// are. A changed text or case box starts afresh through search(), while Enter, the buttons and F3
// move on from the selected match through step(). A failed find is reported at once, but numbers
// arrive by searchCounted when the memo has finished counting. The bar starts hidden, and closing
// it ends the memo's search.
TMemoFindBar::TMemoFindBar(TMemo* memo, QWidget* parent) : QWidget(parent), memo_(memo) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText("Find");
    field_->setAccessibleName("Find");
    field_->installEventFilter(this);
    previous_ = new QPushButton("Previous", this);
    next_ = new QPushButton("Next", this);
    for (QPushButton* b : {previous_, next_}) {
        // Enter in a dialog must not press these buttons, and a click must not take the keyboard
        // focus from the field.
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::TabFocus);
    }
    matchCase_ = new QCheckBox("Match case", this);
    count_ = new QLabel(this);
    // Room for a long count, so the field beside it keeps its width as numbers change.
    count_->setMinimumWidth(count_->fontMetrics().horizontalAdvance("0000000 of 0000000"));
    close_ = new QToolButton(this);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setToolTip("Close");
    close_->setAccessibleName("Close the find bar");
    close_->setAutoRaise(true);
    layout->addWidget(field_, 1);
    layout->addWidget(previous_);
    layout->addWidget(next_);
    layout->addWidget(matchCase_);
    layout->addWidget(count_);
    layout->addWidget(close_);

    connect(field_, &QLineEdit::textChanged, this, &TMemoFindBar::search);
    connect(matchCase_, &QCheckBox::toggled, this, &TMemoFindBar::search);
    connect(previous_, &QPushButton::clicked, this, &TMemoFindBar::findPrevious);
    connect(next_, &QPushButton::clicked, this, &TMemoFindBar::findNext);
    connect(close_, &QToolButton::clicked, this, &TMemoFindBar::closeBar);
    connect(memo_, &TMemo::searchCounted, this, &TMemoFindBar::showCount);
    hide();
}

void TMemoFindBar::addShortcutsTo(QWidget* scope) {
    const struct {
        QKeySequence keys;
        void (TMemoFindBar::*run)();
    } shortcuts[] = {{QKeySequence(Qt::CTRL | Qt::Key_F), &TMemoFindBar::open},
                     {QKeySequence(Qt::Key_F3), &TMemoFindBar::findNext},
                     {QKeySequence(Qt::SHIFT | Qt::Key_F3), &TMemoFindBar::findPrevious}};
    for (const auto& s : shortcuts) {
        auto* action = new QAction(scope);
        action->setShortcut(s.keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, s.run);
        scope->addAction(action);
    }
}

void TMemoFindBar::open() {
    // Read before show(), which changes it. In a bar already open the shortcut just selects the
    // text, leaving match and count alone.
    const bool wasHidden = isHidden();
    show();
    field_->setFocus(Qt::ShortcutFocusReason);
    field_->selectAll();
    if (wasHidden) search();
}

void TMemoFindBar::closeBar() {
    hide();
    // This drops the highlights and the match but leaves the selection where the last find put it.
    memo_->setSearch(QString(), matchCase_->isChecked());
    count_->clear();
    memo_->setFocus(Qt::OtherFocusReason);
}

void TMemoFindBar::findNext() {
    step(false);
}

void TMemoFindBar::findPrevious() {
    step(true);
}

// From the start of the selection (the selected match), so a longer text keeps to the same
// place while it still matches there; else from the top of the view.
void TMemoFindBar::search() {
    const auto from = memo_->selectionStart().value_or(std::pair{memo_->topLine(), 0});
    const QString text = field_->text();
    // Runs for an empty text too, so clearing the field also clears the highlights.
    memo_->setSearch(text, matchCase_->isChecked());
    count_->clear();
    if (text.isEmpty()) return;
    if (!memo_->findFrom(from.first, from.second, false)) count_->setText("No matches");
}

void TMemoFindBar::step(bool backwards) {
    // A closed bar opens on its text, which searches it from the top of the view.
    if (isHidden()) {
        open();
        return;
    }
    if (field_->text().isEmpty()) return;
    // The find wraps round: after a finished count, stepping forward from 7 of 7 shows 1 of 7
    // without counting again.
    if (!memo_->findNext(backwards)) count_->setText("No matches");
}

void TMemoFindBar::showCount(qint64 current, qint64 total) {
    if (isHidden()) return;
    if (total == 0) {
        count_->setText("No matches");
    } else if (current > 0) {
        // current counts from one: with 4 matches on earlier lines, the second on its line is 6.
        count_->setText(QString("%1 of %2").arg(current).arg(total));
    } else {
        count_->setText(QString("%1 matches").arg(total));
    }
}

bool TMemoFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            step(key->modifiers() & Qt::ShiftModifier);
            // Handled here, so the field never sees Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TMemoFindBar::keyPressEvent(QKeyEvent* event) {
    // Keys the field leaves unhandled come up to the bar, so Escape works while typing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeBar();
        return;
    }
    QWidget::keyPressEvent(event);
}
