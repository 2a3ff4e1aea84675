#pragma once
// The group bar: groups of items, one group open at a time; every item refers to a
// stored item of the bar's store, whose OnClick runs when the item is clicked.
#include <QWidget>

class TAutoOutLookBarStore;
class TAutoOutLookPopupMenu;

class TAutoOutLookBar : public QWidget {
    Q_OBJECT
public:
    explicit TAutoOutLookBar(QWidget* parent = nullptr);
    ~TAutoOutLookBar() override;

    void setStore(TAutoOutLookBarStore* store);
    void setPopupMenu(TAutoOutLookPopupMenu* menu);
};
