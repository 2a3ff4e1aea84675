// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One group of the bar: a caption, an icon size and an ordered list of items.
#include "platform/outlookbar/AutoOutLookItem.h"

#include <QString>
#include <memory>
#include <vector>

class TAutoOutLookBar;

enum TAutoOutLookIconType { aotLargeIcon, aotSmallIcon };

class TAutoOutLookGroup {
public:
    ~TAutoOutLookGroup();

    TAutoOutLookBar* Bar() const { return bar_; }
    // Position within the bar; setting it moves the group.
    int Index() const;
    void setIndex(int index);

    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    TAutoOutLookIconType IconType() const { return iconType_; }
    void setIconType(TAutoOutLookIconType iconType);

    int itemCount() const { return int(items_.size()); }
    TAutoOutLookItem* item(int index) const;
    int indexOf(const TAutoOutLookItem* item) const;
    // A new empty item at the end, or before index (clamped to the list).
    TAutoOutLookItem* addItem();
    TAutoOutLookItem* insertItem(int index);
    // A new item that shows stored (IsDefault set).
    TAutoOutLookItem* addItem(TAutoOutLookStoredItem* stored);
    TAutoOutLookItem* insertItem(int index, TAutoOutLookStoredItem* stored);
    void removeItem(TAutoOutLookItem* item);
    void clearItems();
    void moveItem(int from, int to);

private:
    friend class TAutoOutLookBar;
    friend class TAutoOutLookItem;
    explicit TAutoOutLookGroup(TAutoOutLookBar* bar) : bar_(bar) {}
    void changed();

    TAutoOutLookBar* bar_;
    QString caption_;
    TAutoOutLookIconType iconType_ = aotLargeIcon;
    std::vector<std::unique_ptr<TAutoOutLookItem>> items_;
};
