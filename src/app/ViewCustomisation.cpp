// SPDX-License-Identifier: GPL-3.0-or-later
// TfrmMain's view customisation: the bar's and the output pane's colours and fonts, the
// pane's Copy, and fitting the command line into its group box on a page switch.
#include "app/MainForm.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/system/RunGuarded.h"
#include "platform/widgets/Memo.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>

namespace {

// Room the page-switch rule leaves right of the command line, with its left of 8 inside the
// group box (9 pixels between it and the box's right edge).
const int kCommandTextInset = 17;

// Tells the page switches the user makes (on the tabs, by mouse, wheel or key) from those
// the program makes itself, which are plain index changes without user input.
class UserPageSwitch : public QObject {
public:
    UserPageSwitch(QTabWidget* pages, std::function<void()> onUserSwitch)
        : QObject(pages), onUserSwitch_(std::move(onUserSwitch)) {
        pages->installEventFilter(this);
        pages->tabBar()->installEventFilter(this);
        connect(pages, &QTabWidget::currentChanged, this, [this] {
            if (!userInput_) return;
            userInput_ = false; // one input, one switch
            onUserSwitch_();
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (switchesPage(watched, event)) {
            userInput_ = true;
            // The input has been handled by the time the loop comes round again.
            QTimer::singleShot(0, this, [this] { userInput_ = false; });
        }
        return false;
    }

private:
    // On the tab bar a click, a wheel turn or a navigation key; on the page control the
    // navigation keys with Ctrl held (Ctrl+Tab and the like), reaching it from any page.
    static bool switchesPage(QObject* watched, QEvent* event) {
        const bool onTabs = qobject_cast<QTabBar*>(watched) != nullptr;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::Wheel:
            return onTabs;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            return isNavigationKey(key->key()) && (onTabs || (key->modifiers() & Qt::ControlModifier));
        }
        default:
            return false;
        }
    }

    static bool isNavigationKey(int key) {
        static const int keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,     Qt::Key_Down,
                                   Qt::Key_Home, Qt::Key_End,    Qt::Key_PageUp, Qt::Key_PageDown,
                                   Qt::Key_Tab,  Qt::Key_Backtab};
        return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
    }

    std::function<void()> onUserSwitch_;
    bool userInput_ = false;
};

// The font chooser opened on a font and its colour; apply runs only when the user confirms.
template <typename Apply> void chooseFont(QFont font, QColor color, Apply apply) {
    if (dialogs().ChooseFont(font, color)) apply(font, color);
}

template <typename Apply> void chooseColor(QColor color, Apply apply) {
    if (dialogs().ChooseColor(color)) apply(color);
}

} // namespace

void TfrmMain::WireView() {
    const struct {
        QAction* action;
        void (TfrmMain::*handler)(QObject*);
    } items[] = {
        {Color, &TfrmMain::ColorClick},
        {GroupFont, &TfrmMain::GroupFontClick},
        {ShortCutFont, &TfrmMain::ShortCutFontClick},
        {CopyMemo, &TfrmMain::CopyMemoClick},
        {MemoFont, &TfrmMain::MemoFontClick},
        {MemoColor, &TfrmMain::MemoColorClick},
        {SaveOutput1, &TfrmMain::SaveOutputClick},
    };
    for (const auto& item : items)
        WireHandler(item.action, &QAction::triggered, item.handler);
    new UserPageSwitch(PageControl1, [this] { RunGuarded([this] { PageControl1Change(PageControl1); }); });
}

void TfrmMain::ColorClick(QObject*) {
    chooseColor(OutLookBar->Color(), [this](const QColor& color) { OutLookBar->setColor(color); });
}

void TfrmMain::GroupFontClick(QObject*) {
    chooseFont(OutLookBar->GroupFont(), OutLookBar->GroupFontColor(),
               [this](const QFont& font, const QColor& color) { OutLookBar->setGroupFont(font, color); });
}

void TfrmMain::ShortCutFontClick(QObject*) {
    chooseFont(OutLookBar->ItemFont(), OutLookBar->ItemFontColor(),
               [this](const QFont& font, const QColor& color) { OutLookBar->setItemFont(font, color); });
}

void TfrmMain::MemoFontClick(QObject*) {
    chooseFont(Memo->font(), Memo->fontColor(), [this](const QFont& font, const QColor& color) {
        Memo->setFont(font);
        Memo->setFontColor(color);
    });
}

void TfrmMain::MemoColorClick(QObject*) {
    chooseColor(Memo->Color(), [this](const QColor& color) { Memo->setColor(color); });
}

void TfrmMain::CopyMemoClick(QObject*) {
    Memo->copyToClipboard();
}

// Only narrows: a command line restored wider than its box is brought back inside it.
void TfrmMain::PageControl1Change(QObject*) {
    const int boxWidth = GroupBox1->width();
    if (CommandText->width() >= boxWidth)
        CommandText->resize(boxWidth - kCommandTextInset, CommandText->height());
}
