// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One shortcut of a bar group. While IsDefault is set it shows its stored item's
// caption and images; otherwise its own.
#include "platform/outlookbar/AutoOutLookStoredItem.h"

#include <QPointer>
#include <QString>

class TAutoOutLookGroup;

class TAutoOutLookItem {
public:
    TAutoOutLookGroup* Group() const { return group_; }
    // Position within the group; setting it moves the item.
    int Index() const;
    void setIndex(int index);

    QString Caption() const;
    void setCaption(const QString& caption);
    bool IsDefault() const { return isDefault_; }
    void setIsDefault(bool isDefault);
    TAutoOutLookStoredItem* StoredItem() const { return storedItem_; }
    void setStoredItem(TAutoOutLookStoredItem* storedItem);
    int LargeImage() const;
    void setLargeImage(int index);
    int SmallImage() const;
    void setSmallImage(int index);
    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

private:
    friend class TAutoOutLookGroup;
    explicit TAutoOutLookItem(TAutoOutLookGroup* group) : group_(group) {}
    bool showsStoredItem() const;
    void changed();

    TAutoOutLookGroup* group_;
    QString caption_;
    bool isDefault_ = false;
    QPointer<TAutoOutLookStoredItem> storedItem_;
    int largeImage_ = -1;
    int smallImage_ = -1;
    int tag_ = 0;
};
