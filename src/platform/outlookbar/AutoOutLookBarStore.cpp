// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookBarStore.h"

// Creates stored items, keeps them in the order they were added, and finds them by name or by
// category. The store is the Qt parent of each item and so owns it; items_ only records the order.
// Callers get plain pointers that last as long as the item does.
TAutoOutLookBarStore::TAutoOutLookBarStore(QObject* owner) : QObject(owner) {}

TAutoOutLookStoredItem* TAutoOutLookBarStore::addStoredItem(const QString& name, const QString& caption,
                                                            int category) {
    auto* item = new TAutoOutLookStoredItem(this);
    item->setObjectName(name);
    item->Caption = caption;
    item->Category = category;
    // A stored item freed on its own must not stay in the list.
    connect(item, &QObject::destroyed, this, [this, item] { items_.removeOne(item); });
    items_.append(item);
    return item;
}

// Names are not checked for duplicates when added, so the earliest match in store order wins.
TAutoOutLookStoredItem* TAutoOutLookBarStore::findStoredItem(const QString& name) const {
    for (auto* item : items_)
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0) return item;
    return nullptr;
}

QList<TAutoOutLookStoredItem*> TAutoOutLookBarStore::itemsOfCategory(int category) const {
    QList<TAutoOutLookStoredItem*> found;
    for (auto* item : items_)
        if (item->Category == category) found.append(item);
    return found;
}
