// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/outlookbar/OutLookBarGoTo.h"

#include "platform/outlookbar/AutoOutLookBar.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Keys typed in the field that move in the list instead.
bool movesInList(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Keys that the list passes to the field: what types or deletes text.
bool editsText(const QKeyEvent* key) {
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete) return true;
    const bool command = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !command && !key->text().isEmpty() && key->text().at(0).isPrint();
}

// How well text fits an entry: 0 the caption starts with it, 1 every word of it is in the
// caption or the group's caption, -1 not at all.
int fit(const QString& caption, const QString& group, const QString& text) {
    if (caption.startsWith(text, Qt::CaseInsensitive)) return 0;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    const bool all = std::all_of(words.begin(), words.end(), [&](const QString& word) {
        return caption.contains(word, Qt::CaseInsensitive) || group.contains(word, Qt::CaseInsensitive);
    });
    return all ? 1 : -1;
}

} // namespace

TOutLookBarGoTo::TOutLookBarGoTo(TAutoOutLookBar* bar, const QString& title, QWidget* parent)
    : QDialog(parent), bar_(bar), filter_(new QLineEdit(this)), list_(new QListWidget(this)) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    for (int g = 0; g < bar->groupCount(); ++g) {
        const TAutoOutLookGroup* group = bar->group(g);
        for (int i = 0; i < group->itemCount(); ++i)
            entries_.push_back({group->item(i), group->item(i)->Caption(), group->Caption()});
    }
    filter_->setAccessibleName(title);
    list_->setAccessibleName(title);
    // The list has the focus, so a reader tells its current row; what is typed there
    // goes on to the field.
    filter_->setFocusPolicy(Qt::ClickFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(filter_);
    layout->addWidget(list_);
    list_->setFocus();
    filter_->installEventFilter(this);
    list_->installEventFilter(this);
    connect(filter_, &QLineEdit::textChanged, this, &TOutLookBarGoTo::narrow);
    connect(filter_, &QLineEdit::returnPressed, this, &TOutLookBarGoTo::runChosen);
    connect(list_, &QListWidget::itemActivated, this, &TOutLookBarGoTo::runChosen);
    resize(360, 300);
    narrow(QString());
}

QStringList TOutLookBarGoTo::shownRows() const {
    QStringList rows;
    for (int i = 0; i < list_->count(); ++i)
        rows << list_->item(i)->text();
    return rows;
}

void TOutLookBarGoTo::narrow(const QString& text) {
    const QString wanted = text.simplified();
    list_->clear();
    for (const int rank : {0, 1}) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            if (fit(e.caption, e.group, wanted) != rank) continue;
            auto* row = new QListWidgetItem(QString("%1 (%2)").arg(e.caption, e.group), list_);
            row->setData(Qt::UserRole, int(i));
        }
    }
    list_->setCurrentRow(list_->count() > 0 ? 0 : -1);
}

// After the list has closed: the item's command may ask for its parameters in a box.
void TOutLookBarGoTo::runChosen() {
    const QListWidgetItem* row = list_->currentItem();
    if (!row) return;
    TAutoOutLookItem* item = entries_[size_t(row->data(Qt::UserRole).toInt())].item;
    QPointer<TAutoOutLookBar> bar = bar_;
    accept();
    QMetaObject::invokeMethod(
        bar,
        [bar, item] {
            if (bar && bar->contains(item)) bar->clickItem(item);
        },
        Qt::QueuedConnection);
}

bool TOutLookBarGoTo::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    QWidget* to = nullptr;
    if (watched == filter_ && movesInList(key->key())) to = list_;
    if (watched == list_ && editsText(key)) to = filter_;
    if (!to) return QDialog::eventFilter(watched, event);
    QCoreApplication::sendEvent(to, key);
    return true;
}
