// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar's store: the categories and the stored items (commands) that bar items refer
// to. Stored items are child components found by name, as the settings text names them.
#include "platform/outlookbar/AutoOutLookStoredItem.h"

#include <QList>
#include <QObject>
#include <QStringList>

class TAutoOutLookBarStore : public QObject {
    Q_OBJECT
public:
    explicit TAutoOutLookBarStore(QObject* owner = nullptr);

    QStringList Categories;

    // Appends a stored item named name (its component name) to the store's order.
    TAutoOutLookStoredItem* addStoredItem(const QString& name, const QString& caption, int category);
    int storedItemCount() const { return int(items_.size()); }
    TAutoOutLookStoredItem* storedItem(int index) const { return items_.value(index); }
    // Letter case ignored, as component names are compared; nullptr when there is none.
    TAutoOutLookStoredItem* findStoredItem(const QString& name) const;
    // The stored items of one category, in store order.
    QList<TAutoOutLookStoredItem*> itemsOfCategory(int category) const;

private:
    QList<TAutoOutLookStoredItem*> items_;
};
