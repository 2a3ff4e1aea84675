// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The save's walk over a rendered window: finds each listed component's range of the
// text, picks its listed properties and flattens each into one-line entries
// ("Font.Name='Terminal'", "Items.Strings(0)='who'", "Groups<item(0)>.Caption=...",
// "Hint=@" with "@Hint1=..." continuations, "Picture{}=section" with the block's
// lines for the side file).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TDataBlock {
    std::string section;
    std::vector<std::string> lines;
};

struct TFlattenedSettings {
    std::vector<std::string> entries; // "key=value", key with the component name in front
    std::vector<TDataBlock> blocks;
};

struct TWalkTarget {
    std::string name;                    // the component's name, put in front of its keys
    std::vector<std::string> storedProp; // top-level property names, letter case ignored
    std::string blockPrefix;             // "frmMain.X.": the start of its data block sections
    // The value name of a listed enumeration property the text left out (its default).
    std::function<std::optional<std::string>(const std::string& property)> enumerationValue;
};

// The target for the name in a header line, or nothing to pass the component over.
using TWalkFinder = std::function<std::optional<TWalkTarget>(const std::string& headerName)>;

// Whether names holds name, letter case ignored, as the walk matches listed properties.
bool IsListedName(const std::vector<std::string>& names, const std::string& name);

TFlattenedSettings FlattenSettings(std::string_view text, const TWalkFinder& find);
