// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the component text form into existing components. The whole text is checked
// first and only then applied, so a text with a fault changes nothing:
//
//   TComponentReader reader(text, component, owner); // parses and checks every value
//   ...                                              // (the caller may prepare the target)
//   reader.Apply();                                  // sets the values in text order
//
// The outermost object is read into component whatever its header names; nested
// objects are the root's components of their names. Component references resolve by
// name against root (root itself by its exact name). Reading a string list replaces
// it; reading a collection adds its items to the present ones, so "<>" leaves them.
//
// Errors (Exception): text that does not parse, "%s on line %d"; a property that the
// object lacks or a value it cannot take, "Error reading %s%s%s: %s" with the
// component name, ".", the property path and "Property does not exist" or "Invalid
// property value".
#include <QObject>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TComponentReader {
public:
    TComponentReader(std::string_view text, QObject* component, QObject* root);
    void Apply();

    struct Assignment {
        std::string path;
        std::function<void(void*)> apply;
    };
    struct Target {
        QObject* component = nullptr;
        std::vector<Assignment> assignments;
    };

private:
    std::vector<Target> targets_;
};

// Both steps at once.
void ReadComponentText(std::string_view text, QObject* component, QObject* root);
