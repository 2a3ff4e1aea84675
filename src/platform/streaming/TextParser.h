// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Parses the component text form into a tree. Indentation, line breaks and blanks
// between tokens do not matter; "Path=Value" and "Path = Value" are the same. Errors
// raise Exception "%s on line %d".
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TTextItem;

struct TTextValue {
    enum Kind { Integer, Float, String, Ident, Set, List, Collection, Binary };
    Kind kind = Integer;
    int line = 0;
    int64_t integer = 0;
    double real = 0;
    std::string text;               // String and Binary: the bytes; Ident: the name
    std::vector<std::string> names; // Set
    std::vector<TTextValue> list;   // List
    std::vector<TTextItem> items;   // Collection
};

struct TTextProperty {
    std::string path;
    TTextValue value;
    int line = 0;
};

struct TTextItem {
    std::vector<TTextProperty> properties;
};

struct TTextObject {
    std::string name;
    std::string className;
    int line = 0;
    std::vector<TTextProperty> properties;
    std::vector<TTextObject> children;
};

// One object ("object Name: ClassName" ... "end"); what follows its "end" is ignored.
TTextObject ParseComponentText(std::string_view text);
