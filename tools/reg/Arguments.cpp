// SPDX-License-Identifier: GPL-3.0-or-later
#include "Arguments.h"

#include "ToolError.h"
#include "platform/registry/RegistryNames.h"

std::optional<std::string> Arguments::value(const std::string& name) const {
    auto found = switches.find(name);
    if (found == switches.end()) return std::nullopt;
    return found->second;
}

Arguments ParseArguments(const std::vector<std::string>& args, const std::vector<SwitchOption>& known) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const SwitchOption* option = nullptr;
        for (const auto& candidate : known)
            if (SameName(args[i], candidate.name)) option = &candidate;
        if (!option) {
            parsed.positional.push_back(args[i]);
            continue;
        }
        if (parsed.has(option->name))
            throw ToolError(kExitBadInput, std::string(option->name) + " is given twice");
        std::string value;
        if (option->takesValue) {
            if (i + 1 == args.size())
                throw ToolError(kExitBadInput, std::string(option->name) + " needs a value");
            value = args[++i];
        }
        parsed.switches[option->name] = value;
    }
    return parsed;
}
