#pragma once
// Renders components in the component text form: "object Name: ClassName", one line
// "Path = Value" per property that differs from its default, then the components it
// holds, one level deeper, then "end". Rendering an owner (a window) renders every
// component it owns, each nested under the nearest rendered component above it.
#include <QObject>
#include <string>

// Raises Exception when component has no class description.
std::string WriteComponentText(QObject* component);
