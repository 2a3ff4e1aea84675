// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Published-property access by name on a live component, for code that picks
// properties by name (the settings store).
#include <QObject>
#include <optional>
#include <string>

// The current value's name when component has a top-level property of that name
// (letter case ignored) of an enumeration type (Boolean included); else nothing.
std::optional<std::string> EnumerationValueName(QObject* component, const std::string& name);
// Empties the collection that path names ("Groups", or through held objects
// "Panel.Items"); false, changing nothing, when there is no such collection.
bool ClearCollection(QObject* component, const std::string& path);
