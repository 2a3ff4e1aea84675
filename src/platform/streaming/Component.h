// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The component model over Qt objects.
//
// - A component is a QObject with a name (objectName). Qt's own parts do not count:
//   names beginning "qt_", and layouts.
// - Its class (and with it its published properties) is the description named by the
//   dynamic property "componentClass" when set (SetComponentClass), else the
//   description registered for the nearest class of its QMetaObject chain. A component
//   without a description has no properties and is not rendered.
// - Owners are windows: a component's owner is its nearest ancestor that is a window
//   (QWidget::isWindow) or has no parent. A window without a parent is owned by the
//   application object. The owner's components are all its named descendants, in
//   child order, except those inside another window (they belong to that one).
#include "platform/streaming/ClassInfo.h"

#include <QObject>
#include <string>
#include <vector>

// Names the description of obj's class ("TTabSheet" for a plain QWidget page).
void SetComponentClass(QObject* obj, const char* className);
// nullptr when obj's class has no description.
const TClassInfo* ComponentClassInfo(const QObject* obj);
// The description's name, or "" when there is none.
std::string ComponentClassName(const QObject* obj);

bool IsComponent(const QObject* obj);
// True for a window or a parentless object: it owns the components below it.
bool IsOwner(const QObject* obj);
std::string ComponentName(const QObject* obj);
// nullptr for an object that has none (a parentless object that is not a window).
QObject* ComponentOwner(const QObject* obj);
std::vector<QObject*> OwnedComponents(const QObject* owner);
// Letter case ignored; nullptr when owner has no component of that name.
QObject* FindComponent(const QObject* owner, const std::string& name);
