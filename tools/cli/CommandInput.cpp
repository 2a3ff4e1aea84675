// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandInput.h"

#include "CliError.h"
#include "CliText.h"
#include "platform/system/ConsoleIo.h"

#include <string_view>

namespace {

// Builds the command list of a run: ExpandCommands keeps arguments in order and, at a "-", splices
// in what CommandsOfText makes of the whole input. A bad line throws before any list is returned,
// so the caller gets every command or none.
constexpr std::string_view kBlanks = " \t\r";

// Characters a command line cannot hold, with why. A carriage return would end the
// command there for the server; a NUL is what the window's line cannot hold, and a
// server may cut the line at it.
const struct Refused {
    char character;
    const char* what;
} kRefused[] = {{'\r', "a carriage return"}, {'\0', "a NUL character"}};

std::string_view trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    const size_t last = line.find_last_not_of(kBlanks);
    return line.substr(first, last - first + 1);
}

std::string readAll(std::FILE* input) {
    const auto text = readAllOf(input);
    if (!text) throw CliError(kExitUsage, "cannot read the commands from standard input");
    return *text;
}

} // namespace

std::vector<std::string> CommandsOfText(const std::string& text) {
    std::vector<std::string> commands;
    std::string_view rest = text;
    for (int number = 1; !rest.empty(); ++number) {
        const size_t end = rest.find('\n');
        const std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        // Named only for an error: most lines never need it.
        const auto where = [number] { return "standard input, line " + std::to_string(number) + ":"; };
        for (const Refused& refused : kRefused)
            if (line.find(refused.character) != std::string_view::npos)
                throw CliError(kExitUsage, where() + " " + refused.what + " inside the command");
        std::optional<std::string> bytes = localToBytes(std::string(line));
        if (!bytes) RefuseLocalText(std::string(line), where());
        commands.push_back(std::move(*bytes));
    }
    return commands;
}

std::vector<std::string> ExpandCommands(const std::vector<std::string>& given, std::FILE* input) {
    std::vector<std::string> commands;
    for (const std::string& command : given) {
        // Arguments pass through as given: no trimming, no '#' rule and no conversion here.
        if (command != "-") {
            commands.push_back(command);
            continue;
        }
        for (std::string& read : CommandsOfText(readAll(input)))
            commands.push_back(std::move(read));
    }
    return commands;
}
