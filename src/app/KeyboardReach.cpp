// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyboard reaches beyond the Tab order: F6 and Shift+F6 move among the window's
// three regions (the bar, the page shown, the output pane), as in file managers, and
// Ctrl+K opens Go to Command, every bar item found by typing.
#include "app/MainForm.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/OutLookBarGoTo.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {

const QKeySequence kGoToCommandKey(Qt::CTRL | Qt::Key_K);

// Ctrl+K is Go to Command in the whole window: a line edit, which takes it to delete to
// the line's end, lets the window's shortcut have it.
class GoToCommandKey : public QObject {
public:
    explicit GoToCommandKey(TfrmMain* form) : QObject(form), form_(form) { qApp->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (!widget || widget->window() != form_ || key->keyCombination() != kGoToCommandKey[0]) return false;
        event->ignore();
        return true;
    }

private:
    TfrmMain* form_;
};

} // namespace

void TfrmMain::WireKeyboardReach() {
    const struct {
        QAction*& action;
        const char* name;
        QKeySequence key;
        void (TfrmMain::*handler)(QObject*);
    } actions[] = {
        {GoToCommand1, "GoToCommand1", kGoToCommandKey, &TfrmMain::GoToCommandClick},
        {NextRegion1, "NextRegion1", QKeySequence(Qt::Key_F6), &TfrmMain::NextRegionClick},
        {PreviousRegion1, "PreviousRegion1", QKeySequence(Qt::SHIFT | Qt::Key_F6),
         &TfrmMain::PreviousRegionClick},
    };
    for (const auto& a : actions) {
        a.action = new QAction(this);
        a.action->setObjectName(a.name);
        a.action->setShortcut(a.key);
        a.action->setShortcutContext(Qt::WindowShortcut);
        addAction(a.action);
        WireHandler(a.action, &QAction::triggered, a.handler);
    }
    new GoToCommandKey(this);
}

void TfrmMain::GoToCommandClick(QObject*) {
    auto* goTo = new TOutLookBarGoTo(OutLookBar, "Go to Command", this);
    goTo->setObjectName("GoToCommand");
    goTo->open();
}

void TfrmMain::NextRegionClick(QObject*) {
    MoveFocusRegion(1);
}

void TfrmMain::PreviousRegionClick(QObject*) {
    MoveFocusRegion(-1);
}

// The page's region is where its focus last was, else the first of its Tab order.
QWidget* TfrmMain::PageRegionFocus() const {
    QWidget* page = PageControl1->currentWidget();
    QWidget* last = page->focusWidget();
    if (last && last != Memo && last->isVisibleTo(page)) return last;
    return page == TabSheet1 ? static_cast<QWidget*>(bbLogin) : static_cast<QWidget*>(CommandText);
}

void TfrmMain::MoveFocusRegion(int step) {
    QWidget* focus = QApplication::focusWidget();
    const bool inBar = focus == OutLookBar;
    const bool inPane = focus && (focus == Memo || Memo->isAncestorOf(focus));
    const int now = inBar ? 0 : inPane ? 2 : 1;
    const int next = (now + step + 3) % 3;
    if (next == 2 && PageControl1->currentWidget() != TabSheet2) {
        PageControl1->setCurrentWidget(TabSheet2);
        PageControl1Change(PageControl1); // the operator's key switched the page
    }
    QWidget* regions[] = {OutLookBar, PageRegionFocus(), Memo};
    regions[next]->setFocus(Qt::OtherFocusReason);
}
