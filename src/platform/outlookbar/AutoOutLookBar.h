// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group bar: groups of items, one group open at a time; every item refers to a
// stored item of the bar's store, whose OnClick runs when the item is clicked.
#include "platform/outlookbar/AutoOutLookBarStore.h"
#include "platform/outlookbar/AutoOutLookCustomizeDialog.h"
#include "platform/outlookbar/AutoOutLookGroup.h"
#include "platform/outlookbar/AutoOutLookPopupMenu.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QToolButton;

class TAutoOutLookBar : public QWidget {
    Q_OBJECT
public:
    using ItemClickHandler = std::function<void(QObject* Sender, TAutoOutLookItem* Item)>;

    explicit TAutoOutLookBar(QWidget* parent = nullptr);
    ~TAutoOutLookBar() override;

    TAutoOutLookBarStore* Store() const { return store_; }
    void setStore(TAutoOutLookBarStore* store);
    TAutoOutLookPopupMenu* PopupMenu() const { return menu_; }
    void setPopupMenu(TAutoOutLookPopupMenu* menu);

    // --- Groups ---
    int groupCount() const { return int(groups_.size()); }
    TAutoOutLookGroup* group(int index) const;
    int indexOf(const TAutoOutLookGroup* group) const;
    TAutoOutLookGroup* addGroup(const QString& caption = QString(),
                                TAutoOutLookIconType iconType = aotLargeIcon);
    TAutoOutLookGroup* insertGroup(int index, const QString& caption, TAutoOutLookIconType iconType);
    void removeGroup(TAutoOutLookGroup* group);
    void clearGroups();
    void moveGroup(int from, int to);
    // True while item belongs to one of the bar's groups; safe for an item already freed.
    bool contains(const TAutoOutLookItem* item) const;

    // The open group. Kept as set while the bar has no group, so it may be set before
    // the groups are read; otherwise it names an existing group.
    int ActiveGroupIndex() const;
    void setActiveGroupIndex(int index);
    TAutoOutLookGroup* ActiveGroup() const;

    // --- Look ---
    static QColor DefaultColor();
    QColor Color() const { return color_; }
    void setColor(const QColor& color);
    QFont GroupFont() const { return groupFont_; }
    QColor GroupFontColor() const { return groupFontColor_; }
    void setGroupFont(const QFont& font, const QColor& color);
    QFont ItemFont() const { return itemFont_; }
    QColor ItemFontColor() const { return itemFontColor_; }
    void setItemFont(const QFont& font, const QColor& color);
    // When set, a clicked item stays selected.
    bool CanSelected() const { return canSelected_; }
    void setCanSelected(bool canSelected);
    TAutoOutLookItem* SelectedItem() const { return selected_; }
    // Delay before a held scroll button repeats, in ms.
    int ScrollDelay() const { return scrollDelay_; }
    void setScrollDelay(int ms);
    // Vertical space between items, in pixels.
    int SpaceHeight() const { return spaceHeight_; }
    void setSpaceHeight(int pixels);
    // The published "Width": the bar's width, and inside a splitter the splitter's share
    // for the bar, which can differ from QWidget::width until the splitter lays it out.
    int barWidth() const;
    void setBarWidth(int width);

    // Called for a clicked item that has no stored item, or whose stored item has no OnClick.
    ItemClickHandler OnItemClick;
    // How a screen reader reads a group's or an item's caption; unset: as it is written.
    std::function<QString(const QString& caption)> ReadCaptionAs;

    // --- Geometry (also what tests aim at) ---
    QRect headerRect(int groupIndex) const;
    // The item's rectangle while it is visible in the open group, else an empty one.
    QRect itemRect(const TAutoOutLookItem* item) const;
    TAutoOutLookItem* itemAt(const QPoint& pos) const;
    int groupAt(const QPoint& pos) const;
    // Scrolling of the open group: the first item shown.
    int TopItemIndex() const { return top_; }
    void scrollItems(int rows);
    bool canScrollUp() const;
    bool canScrollDown() const;
    QToolButton* scrollUpButton() const { return scrollUp_; }
    QToolButton* scrollDownButton() const { return scrollDown_; }

    // Opens the popup menu for the place pos (bar coordinates), without blocking; false
    // when it does not open (no menu, or no group).
    bool ShowPopupMenu(const QPoint& pos);
    // Runs item as a click on it does.
    void clickItem(TAutoOutLookItem* item);

    // --- Keyboard (AutoOutLookBarKeys.cpp) ---
    // Where the keyboard is: a group's header (item -1) or an item of the open group.
    struct KeyPlace {
        int group = -1;
        int item = -1;
        bool operator==(const KeyPlace&) const = default;
    };
    // The place, kept to what the bar holds; group -1 while it holds no group.
    KeyPlace keyPlace() const;
    void setKeyPlace(KeyPlace place);
    // The place's rectangle, empty when it is out of view.
    QRect keyPlaceRect() const;
    // Opens the customise dialog (not modal) and returns it.
    TAutoOutLookCustomizeDialog* Customize();

signals:
    // Groups or items were added, removed, moved or renamed.
    void groupsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class TAutoOutLookGroup;
    // Notifications from groups.
    void groupChanged(TAutoOutLookGroup* group);
    void itemsChanged(TAutoOutLookGroup* group);
    void forgetItem(const TAutoOutLookItem* item);
    void relayout();
    void structureChanged();

    // Geometry helpers (AutoOutLookBarGeometry.cpp).
    int headerHeight() const;
    int rowHeight(const TAutoOutLookGroup* group) const;
    QRect itemArea() const;
    QRect rowRect(int row, const TAutoOutLookGroup* group) const;
    int insertionIndexAt(const QPoint& pos) const;
    bool lastItemFitsFrom(int top) const;
    void placeScrollButtons();

    // Painting (AutoOutLookBarPaint.cpp).
    void paintHeader(QPainter& painter, int groupIndex) const;
    void paintItem(QPainter& painter, const TAutoOutLookItem* item) const;
    void paintDropMark(QPainter& painter) const;
    void paintKeyFrame(QPainter& painter) const;

    // Keyboard helpers (AutoOutLookBarKeys.cpp).
    std::vector<KeyPlace> keyPlaces() const;
    void moveKeyPlace(int by);
    void pressKeyPlace();
    void scrollToKeyPlace();
    void tellKeyPlace() const;
    TAutoOutLookStoredItem* droppedStoredItem(const QMimeData* data) const;

    std::vector<std::unique_ptr<TAutoOutLookGroup>> groups_;
    int active_ = 0;
    int top_ = 0;
    QColor color_;
    QFont groupFont_;
    QColor groupFontColor_;
    QFont itemFont_;
    QColor itemFontColor_;
    bool canSelected_ = true;
    int scrollDelay_ = 300;
    int spaceHeight_ = 7;

    bool pressed_ = false;
    int pressedHeader_ = -1;
    int hotHeader_ = -1;
    const TAutoOutLookItem* hot_ = nullptr;
    const TAutoOutLookItem* pressedItem_ = nullptr;
    TAutoOutLookItem* selected_ = nullptr;
    int dropIndex_ = -1; // insertion point in the open group while a drag is over it
    int wheelRest_ = 0;  // wheel turn not yet worth a row
    KeyPlace keyPlace_;

    QToolButton* scrollUp_ = nullptr;
    QToolButton* scrollDown_ = nullptr;
    QPointer<TAutoOutLookBarStore> store_;
    QPointer<TAutoOutLookPopupMenu> menu_;
    QPointer<TAutoOutLookCustomizeDialog> customize_;
};
