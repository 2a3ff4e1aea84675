// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command's arguments: the switches it knows ("/v NAME", "/f"; letter case ignored)
// and everything else in order. Anything that is not one of its switches is positional,
// so a file path that begins with "/" stays a path.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct SwitchOption {
    const char* name;
    bool takesValue;
    // What the value is, for the shell's completion: "FILE", or the choices joined by '|'.
    const char* value = nullptr;
};

struct Arguments {
    std::vector<std::string> positional;
    std::map<std::string, std::string> switches; // by lower-case name

    bool has(const std::string& name) const { return switches.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
};

// Raises ToolError (bad input) for a switch given twice or lacking its value.
Arguments ParseArguments(const std::vector<std::string>& args, const std::vector<SwitchOption>& known);
