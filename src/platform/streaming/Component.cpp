// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/streaming/Component.h"

#include "platform/system/Win1252.h"

#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace {

// Answers, from the live Qt object tree, which objects are components, which description each has
// and who owns it. Nothing is cached, so a renamed or reparented object shows its new state in the
// next call. Listing and searching share one walk, forEachOwned: the first collects, the second
// stops it at a match.
const char* const kClassProperty = "componentClass";

// Visits owned components in child order until visit returns false; false when stopped.
template <class F> bool forEachOwned(const QObject* owner, F& visit) {
    for (QObject* child : owner->children()) {
        if (IsComponent(child) && !visit(child)) return false;
        // An owner met below is visited itself but not entered. An unnamed object or a layout is
        // the reverse: not visited, yet entered, so named objects beneath it are still found.
        if (!IsOwner(child) && !forEachOwned(child, visit)) return false;
    }
    return true;
}

} // namespace

void SetComponentClass(QObject* obj, const char* className) {
    obj->setProperty(kClassProperty, QByteArray(className));
}

const TClassInfo* ComponentClassInfo(const QObject* obj) {
    const QVariant named = obj->property(kClassProperty);
    // Once the property is set, its name alone decides; the meta-object chain is not tried as a
    // second choice.
    if (named.isValid()) return FindClassInfo(named.toByteArray().toStdString());
    for (const QMetaObject* meta = obj->metaObject(); meta; meta = meta->superClass())
        if (const TClassInfo* info = ClassInfoForQtClass(meta->className())) return info;
    return nullptr;
}

std::string ComponentClassName(const QObject* obj) {
    const TClassInfo* info = ComponentClassInfo(obj);
    return info ? info->Name : std::string();
}

bool IsComponent(const QObject* obj) {
    const QString name = obj->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_")) && !obj->inherits("QLayout");
}

bool IsOwner(const QObject* obj) {
    if (!obj->parent()) return true;
    return obj->isWidgetType() && static_cast<const QWidget*>(obj)->isWindow();
}

std::string ComponentName(const QObject* obj) {
    return toBytes(obj->objectName());
}

QObject* ComponentOwner(const QObject* obj) {
    for (QObject* a = obj->parent(); a; a = a->parent())
        if (IsOwner(a)) return a;
    // Only a parentless window gets this far: with a parent, the loop ends at the topmost ancestor
    // at the latest, since that one has no parent.
    if (obj->isWidgetType() && static_cast<const QWidget*>(obj)->isWindow())
        return QCoreApplication::instance();
    return nullptr;
}

std::vector<QObject*> OwnedComponents(const QObject* owner) {
    std::vector<QObject*> found;
    auto collect = [&](QObject* c) {
        found.push_back(c);
        return true;
    };
    forEachOwned(owner, collect);
    return found;
}

QObject* FindComponent(const QObject* owner, const std::string& name) {
    const QString wanted = fromBytes(name);
    QObject* match = nullptr;
    auto test = [&](QObject* c) {
        // Returning true continues the walk, so among equal names the first in child order wins.
        if (c->objectName().compare(wanted, Qt::CaseInsensitive) != 0) return true;
        match = c;
        return false;
    };
    forEachOwned(owner, test);
    return match;
}
