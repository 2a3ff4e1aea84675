// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small searchable list of every item of the bar, each with its group: what is typed
// narrows it, Enter runs the chosen item as a click on it does, Escape closes it.
#include <QDialog>
#include <QPointer>
#include <vector>

class QLineEdit;
class QListWidget;
class TAutoOutLookBar;
class TAutoOutLookItem;

class TOutLookBarGoTo : public QDialog {
    Q_OBJECT
public:
    TOutLookBarGoTo(TAutoOutLookBar* bar, const QString& title, QWidget* parent);

    QLineEdit* filterField() const { return filter_; }
    QListWidget* list() const { return list_; }
    // The rows shown, "caption (group)", best match first.
    QStringList shownRows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        TAutoOutLookItem* item;
        QString caption;
        QString group;
    };
    void narrow(const QString& text);
    void runChosen();

    QPointer<TAutoOutLookBar> bar_;
    std::vector<Entry> entries_;
    QLineEdit* filter_;
    QListWidget* list_;
};
