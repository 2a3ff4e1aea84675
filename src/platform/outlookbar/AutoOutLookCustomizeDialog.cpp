// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/AutoOutLookCustomizeDialog.h"

#include "platform/outlookbar/AutoOutLookBar.h"
#include "platform/outlookbar/AutoOutLookBarStore.h"
#include "platform/outlookbar/StoredItemDrag.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Fills and runs the customise dialog. Choosing a category rebuilds the list of its stored items,
// and each row keeps its stored item's component name under this role; a drag carries that name,
// and adding looks it up again in the store. The group choice is refilled when the bar reports a
// change of its groups. Changes of row or group lead to updateAddButton, so Add is enabled just
// while there is both a row and a group to act on.
const int kNameRole = Qt::UserRole;

// A list whose rows drag out as stored items.
class ShortcutList : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    QStringList mimeTypes() const override { return {kStoredItemMimeType}; }
    // The caller owns the result. Null for no rows means that no drag starts, and single selection
    // means the first row is the only one.
    QMimeData* mimeData(const QList<QListWidgetItem*>& rows) const override {
        return rows.isEmpty() ? nullptr : storedItemMimeData(rows.first()->data(kNameRole).toString());
    }
};

} // namespace

TAutoOutLookCustomizeDialog::TAutoOutLookCustomizeDialog(TAutoOutLookBar* bar, QWidget* parent)
    : QDialog(parent), bar_(bar) {
    // Unnamed: the dialog is the bar's, not a component of the window it opens over.
    setWindowTitle("Customize");
    setModal(false);

    categories_ = new QComboBox(this);
    categories_->setObjectName("Categories");
    shortcuts_ = new ShortcutList(this);
    shortcuts_->setObjectName("Shortcuts");
    shortcuts_->setSelectionMode(QAbstractItemView::SingleSelection);
    shortcuts_->setDragEnabled(true);
    shortcuts_->setDragDropMode(QAbstractItemView::DragOnly);
    // A copy leaves the row in the list, so the same stored item can be dragged out again.
    shortcuts_->setDefaultDropAction(Qt::CopyAction);
    groups_ = new QComboBox(this);
    groups_->setObjectName("Groups");
    add_ = new QPushButton("&Add", this);
    add_->setObjectName("Add");
    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow("&Categories:", categories_);
    layout->addLayout(form);
    layout->addWidget(new QLabel("Drag shortcuts into a group of the bar:", this));
    shortcuts_->setAccessibleName("Shortcuts"); // the label says what to do, not what it lists
    layout->addWidget(shortcuts_, 1);
    auto* addRow = new QHBoxLayout;
    auto* groupLabel = new QLabel("&Group:", this);
    groupLabel->setBuddy(groups_); // reads "Group:", Alt+G
    addRow->addWidget(groupLabel);
    addRow->addWidget(groups_, 1);
    addRow->addWidget(add_);
    layout->addLayout(addRow);
    layout->addWidget(close);
    resize(260, 360);

    connect(categories_, &QComboBox::currentIndexChanged, this, &TAutoOutLookCustomizeDialog::showCategory);
    connect(shortcuts_, &QListWidget::currentRowChanged, this, [this] { updateAddButton(); });
    connect(groups_, &QComboBox::currentIndexChanged, this, [this] { updateAddButton(); });
    connect(shortcuts_, &QListWidget::itemDoubleClicked, this, [this] { addSelected(); });
    connect(add_, &QPushButton::clicked, this, [this] { addSelected(); });
    // A Close button has the reject role, so its press arrives as rejected.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(bar, &TAutoOutLookBar::groupsChanged, this, &TAutoOutLookCustomizeDialog::fillGroups);

    fillCategories();
    fillGroups();
}

void TAutoOutLookCustomizeDialog::fillCategories() {
    categories_->clear();
    if (bar_ && bar_->Store()) categories_->addItems(bar_->Store()->Categories);
    // Called directly because an empty set of categories can leave the index at -1 without a
    // signal; the call then empties the list and turns Add off.
    showCategory(categories_->currentIndex());
}

void TAutoOutLookCustomizeDialog::showCategory(int category) {
    shortcuts_->clear();
    if (bar_ && bar_->Store() && category >= 0) {
        for (auto* stored : bar_->Store()->itemsOfCategory(category)) {
            // Giving the list as parent appends the row and hands it over; the list deletes it at
            // the next clear().
            auto* row = new QListWidgetItem(stored->Caption, shortcuts_);
            row->setData(kNameRole, stored->objectName());
        }
    }
    if (shortcuts_->count() > 0) shortcuts_->setCurrentRow(0);
    updateAddButton();
}

void TAutoOutLookCustomizeDialog::fillGroups() {
    // Keep the chosen group when the groups change; start on the open one.
    const int chosen =
        groups_->count() > 0 ? groups_->currentIndex() : (bar_ ? bar_->ActiveGroupIndex() : -1);
    // Clearing resets the current index, so chosen has to be read before this.
    groups_->clear();
    if (bar_) {
        for (int i = 0; i < bar_->groupCount(); ++i)
            groups_->addItem(bar_->group(i)->Caption());
    }
    // The choice is kept as a position: with 2 chosen and two groups left, min(2, 1) takes the
    // last group. With no groups the result is -1, nothing chosen.
    groups_->setCurrentIndex(std::min(chosen, groups_->count() - 1));
    updateAddButton();
}

void TAutoOutLookCustomizeDialog::updateAddButton() {
    add_->setEnabled(shortcuts_->currentItem() && groups_->currentIndex() >= 0);
}

bool TAutoOutLookCustomizeDialog::addSelected() {
    if (!bar_ || !bar_->Store() || !shortcuts_->currentItem()) return false;
    TAutoOutLookGroup* target = bar_->group(groups_->currentIndex());
    // Looked up by name because the row holds no pointer: a stored item that has left the store
    // since the list was filled is not found, and nothing is added.
    auto* stored = bar_->Store()->findStoredItem(shortcuts_->currentItem()->data(kNameRole).toString());
    if (!target || !stored) return false;
    target->addItem(stored);
    // Opens the group that took the item, using the position the group itself reports.
    bar_->setActiveGroupIndex(target->Index());
    return true;
}
