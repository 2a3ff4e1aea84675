// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The restore's rebuilding of one component's text from its stored lines (the
// component name and its "." already removed): simple lines as they are, "@"
// continuations under their head, list elements under "Path = (", collection items
// (one per distinct item prefix) under "Path = <", data blocks from the side file.
#include <functional>
#include <string>
#include <vector>

struct TRebuiltText {
    std::string text;
    // The collections at the component's top level, to be emptied before reading.
    std::vector<std::string> collections;
};

// The values of a side file section, in order; none when it is missing.
using TBlockReader = std::function<std::vector<std::string>(const std::string& section)>;

TRebuiltText RebuildComponentText(const std::string& name, const std::string& className,
                                  const std::vector<std::string>& lines, const TBlockReader& readBlock);
