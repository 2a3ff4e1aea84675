/*
 * Sorts a command line into switches and positional arguments by comparing each argument with the
 * known switches; one that matches none is kept as positional, in order.
 */
#include "Arguments.h"

#include "ToolError.h"
#include "platform/registry/RegistryNames.h"

std::optional<std::string> Arguments::Value(const std::string& name) const {
    auto found = switches.find(name);
    if (found == switches.end()) return std::nullopt;
    return found->second;
}

Arguments ParseArguments(const std::vector<std::string>& args, const std::vector<SwitchSpec>& known) {
    Arguments parsed;
    for (size_t i = 0; i < args.size(); ++i) {
        const SwitchSpec* spec = nullptr;
        for (const auto& candidate : known)
            if (SameName(args[i], candidate.name)) spec = &candidate;
        if (!spec) {
            parsed.positional.push_back(args[i]);
            continue;
        }
        if (parsed.Has(spec->name))
            throw ToolError(kExitBadInput, std::string(spec->name) + " is given twice");
        std::string value;
        if (spec->takesValue) {
            if (i + 1 == args.size())
                throw ToolError(kExitBadInput, std::string(spec->name) + " needs a value");
            // The next argument is taken as the value whatever it looks like.
            value = args[++i];
        }
        // Stored under the spec's spelling; a switch without a value gets an empty string, which
        // Value tells from an absent switch.
        parsed.switches[spec->name] = value;
    }
    return parsed;
}
