// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The bar's customise dialog: the stored items of a chosen category, in store order,
// to drag into a group of the bar, or to add to the group chosen below with "Add".
// It is not modal; the bar stays usable while it is open.
#include <QDialog>
#include <QPointer>

class QComboBox;
class QListWidget;
class QPushButton;
class TAutoOutLookBar;

class TAutoOutLookCustomizeDialog : public QDialog {
    Q_OBJECT
public:
    TAutoOutLookCustomizeDialog(TAutoOutLookBar* bar, QWidget* parent);

    QComboBox* categories() const { return categories_; }
    QListWidget* shortcuts() const { return shortcuts_; }
    QComboBox* groups() const { return groups_; }
    QPushButton* addButton() const { return add_; }

    // Shows the stored items of category (an index into the store's Categories).
    void showCategory(int category);
    // Adds the selected stored item to the group chosen in groups(); false when nothing is chosen.
    bool addSelected();

private:
    void fillCategories();
    void fillGroups();
    void updateAddButton();

    QPointer<TAutoOutLookBar> bar_;
    QComboBox* categories_;
    QListWidget* shortcuts_;
    QComboBox* groups_;
    QPushButton* add_;
};
