// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A walk through Qt's accessibility tree, as a screen reader sees a window in-process.
#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>
#include <QWidget>
#include <functional>

// Each interface below root, root included, depth first.
inline void forEachAccessible(QAccessibleInterface* root,
                              const std::function<void(QAccessibleInterface*)>& visit) {
    if (!root || !root->isValid()) return;
    visit(root);
    for (int i = 0; i < root->childCount(); ++i)
        forEachAccessible(root->child(i), visit);
}

// Fields, boxes, buttons and check boxes that a reader could not name: each as its role
// and the object (or accessible parent) it belongs to.
inline QStringList unnamedControls(QWidget* window) {
    static const QAccessible::Role kControls[] = {
        QAccessible::EditableText, QAccessible::ComboBox,       QAccessible::PushButton,
        QAccessible::CheckBox,     QAccessible::RadioButton,    QAccessible::SpinBox,
        QAccessible::ButtonMenu,   QAccessible::ButtonDropDown, QAccessible::Button,
        QAccessible::PageTab,      QAccessible::Slider,         QAccessible::ListItem,
        QAccessible::List,         QAccessible::Table,          QAccessible::Tree,
        QAccessible::Dialog,
    };
    QStringList unnamed;
    forEachAccessible(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface* iface) {
        if (std::find(std::begin(kControls), std::end(kControls), iface->role()) == std::end(kControls))
            return;
        if (!iface->text(QAccessible::Name).trimmed().isEmpty()) return;
        // A combo box's drop-down list is read as the box's own part.
        if (iface->object() && iface->object()->inherits("QComboBoxListView")) return;
        QObject* owner = iface->object();
        QAccessibleInterface* parent = iface->parent();
        if (!owner && parent) owner = parent->object();
        unnamed << QString("role %1 of %2 %3")
                       .arg(int(iface->role()))
                       .arg(owner ? owner->metaObject()->className() : "?")
                       .arg(owner ? owner->objectName() : QString());
    });
    return unnamed;
}
