// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One command of the bar's store. Bar items refer to it and show its caption; a click
// on such an item calls its OnClick with the bar as sender and the clicked item.
#include <QObject>
#include <QString>
#include <functional>

class TAutoOutLookItem;

class TAutoOutLookStoredItem : public QObject {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* Sender, TAutoOutLookItem* Item)>;

    explicit TAutoOutLookStoredItem(QObject* owner = nullptr) : QObject(owner) {}

    QString Caption;
    int Category = 0;
    int LargeImage = -1;
    int SmallImage = -1;
    ClickHandler OnClick;
};
