// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "core/Version.h"

#include <string_view>

namespace {

const char* const kUsage = "Usage: zefrun [--help | --version | --site NAME] [Qt options]\n";

const char* const kHelp = "The desktop tool for the operator of a glftpd FTP site: saved site logins, one\n"
                          "control connection, glftpd's SITE commands from a group bar or a command line.\n"
                          "\n"
                          "  --help       show this text and exit\n"
                          "  --version    show the version and exit\n"
                          "  --site NAME  start with the saved site NAME picked (loaded, not logged in)\n"
                          "\n"
                          "Qt's own options are taken as by any Qt program, among them -style NAME,\n"
                          "-platform NAME, -display HOST:SCREEN, -reverse and -qwindowgeometry GEOMETRY.\n"
                          "\n"
                          "Saved sites and settings are kept in $ZEFRUN_REGISTRY when it is set, else in\n"
                          "$XDG_CONFIG_HOME/zefrun/registry.db (by default ~/.config/zefrun/registry.db);\n"
                          "zefrun-reg edits that store from the command line. See zefrun(1).\n";

const int kExitBadUsage = 2;

// The exit code is 2, the middle string stays empty, and the message goes in the last one: the
// reason, then the usage line, which brings its own line break.
TCommandLineAnswer refused(const std::string& why) {
    return {kExitBadUsage, "", "zefrun: " + why + "\n" + kUsage + "Try 'zefrun --help' for more.\n"};
}

// A lone "-" is too short to be an option and counts as a bare word.
bool isOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

std::string notOurs(const std::string& arg) {
    return isOption(arg) ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
}

// The program's own options among args. Another argument is handed to otherArgument
// with the one before it; a refusal it gives ends the reading.
struct OwnOptions {
    std::optional<std::string> answer; // "--help" or "--version"
    std::optional<std::string> site;
    int count = 0;
    std::optional<TCommandLineAnswer> refusal;
};

// Both readings of the command line share this loop and differ only in what other refuses. The
// loop stops at the first refusal, so a later one never replaces it.
template <typename OtherArgument>
OwnOptions ownOptions(const std::vector<std::string>& args, OtherArgument other) {
    OwnOptions own;
    bool previousOurs = false;
    for (size_t i = 0; i < args.size() && !own.refusal; ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "--version") {
            own.answer = arg;
        } else if (arg == "--site" || arg.starts_with("--site=")) {
            // The name is whatever argument comes next, even one that looks like an option:
            // "--site --help" picks a site called "--help" and asks for no help. "--site=" gives
            // an empty name, which still counts as given.
            if (own.site)
                own.refusal = refused("--site is given twice");
            else if (arg == "--site" && i + 1 == args.size())
                own.refusal = refused("--site needs the name of a saved site");
            else
                own.site = arg == "--site" ? args[++i] : arg.substr(std::string_view("--site=").size());
        } else {
            // For "-style fusion", fusion comes with false, since -style was not ours; for "--site
            // A B", B comes with true.
            own.refusal = other(arg, i == 0 || previousOurs);
            previousOurs = false;
            // Skips the count below, which is of the program's own options only.
            continue;
        }
        ++own.count;
        previousOurs = true;
    }
    // "--help --version" counts 2 and is refused in the name of the last one, as is "--help" given
    // twice. "--help -style fusion" counts 1 and passes.
    if (!own.refusal && own.answer && own.count > 1)
        own.refusal = refused(*own.answer + " takes no other option");
    return own;
}

} // namespace

std::optional<TCommandLineAnswer> AnswerBeforeQt(const std::vector<std::string>& args) {
    // A bare word is a value only after an option of Qt's; first or after one of ours it
    // is no one's.
    const OwnOptions own = ownOptions(args, [](const std::string& arg, bool followsNoQtOption) {
        return !isOption(arg) && followsNoQtOption ? std::optional(refused(notOurs(arg))) : std::nullopt;
    });
    // Comes before the answers, as a refused line may also have set one.
    if (own.refusal) return own.refusal;
    if (own.answer == "--version") return TCommandLineAnswer{0, VersionText("zefrun"), ""};
    if (own.answer == "--help") return TCommandLineAnswer{0, std::string(kUsage) + kHelp, ""};
    return std::nullopt;
}

// Refuses every argument that is not the program's own, Qt's included, so args must no longer hold
// those Qt takes. An answer is not handed on from here; AnswerBeforeQt gives it.
TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    const OwnOptions own =
        ownOptions(args, [](const std::string& arg, bool) { return std::optional(refused(notOurs(arg))); });
    return {own.refusal, own.site};
}
