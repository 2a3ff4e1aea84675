// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "app/Version.h"

namespace {

const char* const kUsage = "Usage: zefrun [--help | --version]\n";

const char* const kHelp = "The desktop tool for the operator of a glftpd FTP site: saved site logins, one\n"
                          "control connection, glftpd's SITE commands from a group bar or a command line.\n"
                          "\n"
                          "  --help     show this text and exit\n"
                          "  --version  show the version and exit\n"
                          "\n"
                          "Saved sites and settings are kept in $ZEFRUN_REGISTRY when it is set, else in\n"
                          "$XDG_CONFIG_HOME/zefrun/registry.db (by default ~/.config/zefrun/registry.db);\n"
                          "zefrun-reg edits that store from the command line. See zefrun(1).\n";

const int kExitBadUsage = 2;

} // namespace

std::optional<TCommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    if (args.size() == 1 && args[0] == "--version") return TCommandLineAnswer{0, VersionText("zefrun"), ""};
    if (args.size() == 1 && args[0] == "--help")
        return TCommandLineAnswer{0, std::string(kUsage) + kHelp, ""};
    const std::string refused = args.size() == 1 ? "zefrun: unknown argument '" + args[0] + "'\n"
                                                 : std::string("zefrun: takes at most one argument\n");
    return TCommandLineAnswer{kExitBadUsage, "", refused + kUsage + "Try 'zefrun --help' for more.\n"};
}
