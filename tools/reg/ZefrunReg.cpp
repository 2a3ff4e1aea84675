// SPDX-License-Identifier: GPL-3.0-or-later
// zefrun-reg: the command-line editor of Zefrun's store, in the manner of reg.exe.
#include "Arguments.h"
#include "Commands.h"
#include "ConsoleText.h"
#include "KeyCommands.h"
#include "ToolError.h"
#include "core/Version.h"
#include "platform/registry/RegIniFile.h"
#include "platform/registry/RegistryNames.h"
#include "platform/registry/RegistryStore.h"
#include "platform/system/ConsoleIo.h"
#include "platform/system/SecretMemory.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

struct Command {
    const char* name;
    const char* usage;
    std::vector<SwitchOption> switches;
    size_t minPositional, maxPositional;
    int (*run)(const Arguments&);
};

const std::vector<SwitchOption> kValueSwitch = {{"/v", true}, {"/ve", false}, {"/f", false}};
// The master password of a protected store, for the commands that need its key.
const std::vector<SwitchOption> kKeySwitches = {{kMasterPasswordFile, true, "FILE"}};

const Command kCommands[] = {
    {"query", "query KEY", {}, 1, 1, RunQuery},
    {"add",
     "add KEY [/v NAME | /ve] [/t REG_SZ|REG_EXPAND_SZ|REG_BINARY|REG_DWORD|REG_MULTI_SZ] [/d DATA] [/f]",
     {{"/v", true},
      {"/ve", false},
      {"/t", true, "REG_SZ|REG_EXPAND_SZ|REG_BINARY|REG_DWORD|REG_MULTI_SZ"},
      {"/d", true},
      {"/f", false}},
     1,
     1,
     RunAdd},
    {"delete", "delete KEY [/v NAME | /ve] [/f]", kValueSwitch, 1, 1, RunDelete},
    {"export", "export [KEY] FILE|-", {}, 1, 2, RunExport},
    {"import", "import FILE|-", {}, 1, 1, RunImport},
    {"rekey", "rekey OLD NEW | rekey [--master-password-file FILE]", kKeySwitches, 0, 2, RunRekey},
    {"protect",
     "protect keyring|master [--password-file FILE] [--master-password-file FILE]",
     {{kNewMasterPasswordFile, true, "FILE"}, {kMasterPasswordFile, true, "FILE"}},
     1,
     1,
     RunProtect},
    {"unprotect",
     "unprotect [--yes] [--master-password-file FILE]",
     {{"--yes", false}, {kMasterPasswordFile, true, "FILE"}},
     0,
     0,
     RunUnprotect},
};

void printUsage(std::FILE* to) {
    std::fprintf(to, "usage:\n");
    for (const auto& command : kCommands)
        std::fprintf(to, "  zefrun-reg %s\n", command.usage);
    std::fprintf(to, "KEY is a path under HKEY_CURRENT_USER (HKCU), for instance HKCU\\Kolvenbra\\SiTES.\n"
                     "/f, which reg.exe needs to write or delete without asking, is taken and not needed.\n"
                     "The store file is $ZEFRUN_REGISTRY, else $XDG_CONFIG_HOME/zefrun/registry.db.\n");
}

// For the shell's completion (the hidden --complete-options): one line a switch,
// "COMMAND<tab>SWITCH<tab>VALUE", VALUE "-" for a switch without one and empty for one
// whose value nothing completes; the commands without switches on a line of their own.
void printCompletionTable() {
    std::printf("\t--help\t-\n\t--version\t-\n");
    for (const auto& command : kCommands) {
        if (command.switches.empty()) std::printf("%s\t\t-\n", command.name);
        for (const SwitchOption& option : command.switches)
            std::printf("%s\t%s\t%s\n", command.name, option.name,
                        !option.takesValue ? "-"
                        : option.value     ? option.value
                                           : "");
    }
}

// A message may quote a line of a .reg file as it was read.
int fail(const std::string& message, int code) {
    std::fprintf(stderr, "zefrun-reg: %s\n", localWithControlsShown(message).c_str());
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
    // The process holds deciphered passwords: no core file may keep them.
    MarkNotDumpable();
    // The desktop keyring answers through the event loop; no display is needed or opened.
    QCoreApplication app(argc, argv);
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
    if (name == "--complete-options") {
        printCompletionTable();
        return kExitOk;
    }
    if (name == "--version") {
        std::fputs(VersionText("zefrun-reg").c_str(), stdout);
        return kExitOk;
    }
    for (const auto& command : kCommands) {
        if (!SameName(name, command.name)) continue;
        try {
            return run(command, std::vector<std::string>(argv + 2, argv + argc));
        } catch (const ToolError& error) {
            return fail(error.Message(), error.code());
        } catch (const ERegistryException& error) {
            return fail(error.Message(), kExitBadInput);
        } catch (const std::exception& error) {
            return fail(error.what(), kExitBadInput);
        }
    }
    printUsage(stderr);
    return fail("no command " + name, kExitBadInput);
}
