// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A bar in a splitter, as the main window holds it, with a small store, the program's
// three menu items and a record of every click that reached a handler.
#include "QtPrinting.h"
#include "ScriptedDialogs.h"
#include "WaitUntil.h"
#include "platform/outlookbar/AutoOutLookBar.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct Click {
    QString handler; // the stored item's name, or "bar" for the bar's own event
    QObject* sender;
    TAutoOutLookItem* item;
};

class BarTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QSplitter>(Qt::Horizontal);
        window->setObjectName("Splitter1");
        bar = new TAutoOutLookBar(window.get());
        bar->setObjectName("OutLookBar");
        auto* rest = new QWidget(window.get());
        window->addWidget(bar);
        window->addWidget(rest);
        store = new TAutoOutLookBarStore(window.get());
        store->Categories = {"Connection", "User Management"};
        menu = new TAutoOutLookPopupMenu(window.get());
        for (const char* text : {"Color...", "Group Font...", "Shortcut Font..."})
            menu->addAction(text);
        bar->setStore(store);
        bar->setPopupMenu(menu);
        bar->setCanSelected(false);
        bar->OnItemClick = [this](QObject* sender, TAutoOutLookItem* item) {
            clicks.push_back({"bar", sender, item});
        };
        window->resize(400, 300);
        window->setSizes({150, 250});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    TAutoOutLookStoredItem* stored(const QString& name, const QString& caption, int category = 0) {
        auto* item = store->addStoredItem(name, caption, category);
        item->OnClick = [this, name](QObject* sender, TAutoOutLookItem* clicked) {
            clicks.push_back({name, sender, clicked});
        };
        return item;
    }

    // A group whose items show the given stored items.
    TAutoOutLookGroup* group(const QString& caption, std::initializer_list<TAutoOutLookStoredItem*> items,
                             TAutoOutLookIconType iconType = aotSmallIcon) {
        TAutoOutLookGroup* g = bar->addGroup(caption, iconType);
        for (auto* s : items)
            g->addItem(s);
        return g;
    }

    QPoint centre(const TAutoOutLookItem* item) const { return bar->itemRect(item).center(); }
    QPoint header(int index) const { return bar->headerRect(index).center(); }
    // A point in the open group's area that no item covers.
    QPoint emptySpot() const {
        const int below = bar->ActiveGroupIndex() + 1;
        return QPoint(bar->width() / 2,
                      (below < bar->groupCount() ? bar->headerRect(below).top() : bar->height()) - 3);
    }

    void leftClick(const QPoint& at) { QTest::mouseClick(bar, Qt::LeftButton, {}, at); }

    // Opens the menu as a right click does; true when it opened.
    bool rightClick(const QPoint& at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
        QApplication::sendEvent(bar, &event);
        return menu->isVisible();
    }

    // The menu's entries, "-" for a separator, "*" before a checked one.
    QStringList entries() const {
        QStringList texts;
        for (QAction* a : menu->actions())
            texts << (a->isSeparator() ? QString("-") : (a->isChecked() ? "*" : "") + a->text());
        return texts;
    }

    // Chooses an entry of the open menu with the mouse.
    void choose(const QString& text) {
        for (QAction* a : menu->actions()) {
            if (a->text() != text) continue;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
            ASSERT_TRUE(waitUntil([this] { return !menu->isVisible(); }));
            pumpEvents();
            return;
        }
        FAIL() << "no entry " << text.toStdString();
    }

    QStringList captions(const TAutoOutLookGroup* g) const {
        QStringList texts;
        for (int i = 0; i < g->itemCount(); ++i)
            texts << g->item(i)->Caption();
        return texts;
    }

    QStringList groupCaptions() const {
        QStringList texts;
        for (int i = 0; i < bar->groupCount(); ++i)
            texts << bar->group(i)->Caption();
        return texts;
    }

    ScriptedDialogs script;
    std::unique_ptr<QSplitter> window;
    TAutoOutLookBar* bar = nullptr;
    TAutoOutLookBarStore* store = nullptr;
    TAutoOutLookPopupMenu* menu = nullptr;
    std::vector<Click> clicks;
};
