// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group bar as assistive technology sees it (Qt's accessibility, AT-SPI on Linux): a
// page tab list whose tabs are the groups, each holding its items as buttons. Pressing a
// group opens it and pressing an item runs it, as a click does. Groups and items are
// addressed by their place in the bar, so one the bar no longer has is simply gone.
#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

class TAutoOutLookBar;
class TAutoOutLookGroup;
class TAutoOutLookItem;

// Installs the bar's accessible interface with Qt; once is enough, more do nothing.
void InstallOutLookBarAccessibility();
// Tells readers that the keyboard is on a group's header (item -1) or one of its items.
void TellOutLookBarFocus(TAutoOutLookBar* bar, int group, int item);
// Tells readers that the open group changed from was to now.
void TellOutLookGroupOpened(TAutoOutLookBar* bar, int was, int now);

class TOutLookBarAccessible : public QAccessibleWidget {
public:
    explicit TOutLookBarAccessible(TAutoOutLookBar* bar);
    ~TOutLookBarAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TAutoOutLookBar* bar() const;
    mutable QHash<int, QAccessible::Id> groups_;
};

// What groups and items share: the bar they live in, and the press that does their click.
class TOutLookPartAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit TOutLookPartAccessible(TAutoOutLookBar* bar) : bar_(bar) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

protected:
    TAutoOutLookBar* bar() const { return bar_; }

private:
    QPointer<TAutoOutLookBar> bar_;
};

class TOutLookGroupAccessible : public TOutLookPartAccessible {
public:
    TOutLookGroupAccessible(TAutoOutLookBar* bar, int index) : TOutLookPartAccessible(bar), index_(index) {}
    ~TOutLookGroupAccessible() override;

    bool isValid() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override;
    void doAction(const QString& actionName) override;

    int index() const { return index_; }

private:
    TAutoOutLookGroup* group() const;
    int index_;
    mutable QHash<int, QAccessible::Id> items_;
};

class TOutLookItemAccessible : public TOutLookPartAccessible {
public:
    TOutLookItemAccessible(TAutoOutLookBar* bar, int group, int index)
        : TOutLookPartAccessible(bar), group_(group), index_(index) {}

    bool isValid() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void doAction(const QString& actionName) override;

    int index() const { return index_; }

private:
    TAutoOutLookItem* item() const;
    int group_;
    int index_;
};
