// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The payload of a stored item dragged from the customise dialog onto the bar: the
// stored item's component name under a format of our own.
#include <QMimeData>
#include <QString>

inline const char* const kStoredItemMimeType = "application/x-zefrun-stored-item";

inline QMimeData* storedItemMimeData(const QString& name) {
    auto* data = new QMimeData;
    data->setData(kStoredItemMimeType, name.toUtf8());
    return data;
}

// The stored item's name, or an empty text for any other payload.
inline QString storedItemName(const QMimeData* data) {
    if (!data || !data->hasFormat(kStoredItemMimeType)) return QString();
    return QString::fromUtf8(data->data(kStoredItemMimeType));
}
