// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-reg: the command-line editor of Zefrun's store, in the manner of reg.exe.
#include "Arguments.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "ToolError.h"
#include "app/Version.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"

#include <cstdio>

namespace {

// Finds the command named by the first argument in a table, checks its argument count and calls
// its function, whose result becomes the exit code. The table also feeds the usage text, so one
// row is all the dispatcher needs for a new command. Errors raised by a command reach main as
// exceptions and end there as a message on standard error and an exit code.
struct Command {
    const char* name;
    const char* usage;
    std::vector<SwitchOption> switches;
    // Both bounds are themselves allowed. The functions index positional without checks of their
    // own, as RunRekey does with 0 and 1, so a minimum set too low here would make them read past
    // the end.
    size_t minPositional, maxPositional;
    int (*run)(const Arguments&);
};

const std::vector<SwitchOption> kValueSwitch = {{"/v", true}, {"/ve", false}, {"/f", false}};

const Command kCommands[] = {
    {"query", "query KEY", {}, 1, 1, RunQuery},
    {"add",
     "add KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_BINARY|REG_DWORD|REG_MULTI_SZ] [/d DATA]",
     {{"/v", true}, {"/ve", false}, {"/t", true}, {"/d", true}, {"/f", false}},
     1,
     1,
     RunAdd},
    {"delete", "delete KEY [/v NAME | /ve]", kValueSwitch, 1, 1, RunDelete},
    {"export", "export [KEY] FILE|-", {}, 1, 2, RunExport},
    {"import", "import FILE|-", {}, 1, 1, RunImport},
    {"rekey", "rekey OLD NEW", {}, 2, 2, RunRekey},
};

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const auto& command : kCommands)
        std::fprintf(to, "  zefrun-reg %s\n", command.usage);
    std::fprintf(to, "KEY is a path under HKEY_CURRENT_USER (HKCU), for instance HKCU\\Kolvenbra\\SiTES.\n"
                     "The store file is $ZEFRUN_REGISTRY, else $XDG_CONFIG_HOME/zefrun/registry.db.\n");
}

// A message may quote a line of a .reg file as it was read.
int fail(const std::string& message, int code) {
    std::fprintf(stderr, "zefrun-reg: %s\n", ShownOnConsole(message).c_str());
    return code;
}

int run(const Command& command, const std::vector<std::string>& args) {
    const Arguments parsed = ParseArguments(args, command.switches);
    const size_t count = parsed.positional.size();
    if (count < command.minPositional || count > command.maxPositional) {
        std::fprintf(stderr, "usage: zefrun-reg %s\n", command.usage);
        return kExitBadInput;
    }
    return command.run(parsed);
}

} // namespace

int main(int argc, char** argv) {
    // Set before any command opens the store, so that a wait there is announced and does not look
    // like a hang.
    RegistryStore::SetWaitNotice([](const std::string& file) {
        std::fprintf(stderr, "zefrun-reg: waiting for %s, which another program is writing to\n",
                     file.c_str());
    });
    if (argc < 2) {
        printUsage(stderr);
        return kExitBadInput;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "/?" || name == "-h" || name == "--help") {
        printUsage(stdout);
        return kExitOk;
    }
    if (name == "--version") {
        std::fputs(VersionText("zefrun-reg").c_str(), stdout);
        return kExitOk;
    }
    for (const auto& command : kCommands) {
        if (!SameName(name, command.name)) continue;
        try {
            // Skips the program and command names. For "zefrun-reg query" alone the list is empty,
            // and run answers with the usage line.
            return run(command, std::vector<std::string>(argv + 2, argv + argc));
        } catch (const ToolError& error) {
            // Has to stay ahead of the general handler: they are tried in order, and that one
            // would replace the error's own exit code by kExitBadInput.
            return fail(error.what(), error.Code());
        } catch (const ERegistryException& error) {
            return fail(error.Message(), kExitBadInput);
        } catch (const std::exception& error) {
            return fail(error.what(), kExitBadInput);
        }
    }
    printUsage(stderr);
    return fail("no command " + name, kExitBadInput);
}
