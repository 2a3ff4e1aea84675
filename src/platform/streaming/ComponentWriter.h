// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Renders components in the component text form: "object Name: ClassName", one line
// "Path = Value" per property that differs from its default, then the components it
// holds, one level deeper, then "end". Rendering an owner (a window) renders every
// component it owns, each nested under the nearest rendered component above it, in
// child order (a splitter's panes and a page control's pages in their own order).
#include <QObject>
#include <functional>
#include <string>

// Whether to render a component's top-level property (by name); a property refused is
// not even read, so a pane's many lines cost nothing to a reader that does not want them.
using TPropertyFilter = std::function<bool(QObject* component, const std::string& property)>;

// Raises Exception when component has no class description. Without a filter every
// property is rendered.
std::string WriteComponentText(QObject* component, const TPropertyFilter& keep = {});
