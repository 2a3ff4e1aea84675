// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"

#include "core/Version.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// Turns the argument list into either a site name to start with or an answer that ends the
// program, without printing or exiting itself. ReadCommandLine walks the arguments once, left to
// right: its own options are tried first, then Qt's through two constant tables, and those are
// only stepped over. The first argument that fits nowhere ends the walk through refused. Whether
// --help or --version stood alone is judged after the walk, so a bad argument beside them wins.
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

struct QtOption {
    const char* name;
    // When true, the next argument belongs to the option and is skipped with it, whatever it looks
    // like: in -title --help the second word is a title and no help is shown.
    bool takesValue;
};

// The options Qt's application object and its X11 platform take from the command line;
// Qt also accepts each with two leading dashes, and the style ones as -name=value.
const QtOption kQtOptions[] = {
    {"style", true},
    {"stylesheet", true},
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"qwindowicon", true},
    {"qwindowtitle", true},
    {"session", true},
    {"display", true},
    {"geometry", true},
    {"title", true},
    {"icon", true},
    {"name", true},
    {"visual", true},
    {"reverse", false},
    {"widgetcount", false},
    {"nograb", false},
    {"dograb", false},
};
// The equals sign is part of each prefix, so -style=x passes and -styles=x does not. An option
// absent from this list cannot carry its value this way: -display=:0 is refused.
const char* const kQtAttachedValues[] = {"style=", "stylesheet=", "qmljsdebugger=", "session="};

// The option's name without its dash or dashes; empty for anything else.
std::string_view dashedName(std::string_view arg) {
    // Two dashes are tested first; the test for one would match them too and leave a dash on the
    // name.
    if (arg.starts_with("--")) return arg.substr(2);
    if (arg.starts_with("-")) return arg.substr(1);
    return {};
}

const QtOption* qtOption(std::string_view name) {
    for (const QtOption& option : kQtOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// One of Qt's options with its value in the same argument, as -style=NAME.
bool withAttachedValue(std::string_view name) {
    return std::any_of(std::begin(kQtAttachedValues), std::end(kQtAttachedValues),
                       [name](const char* prefix) { return name.starts_with(prefix); });
}

// The site is left unset even when --site was already read, so a refusal never comes with a site.
TCommandLine refused(const std::string& why) {
    return {TCommandLineAnswer{kExitBadUsage, "",
                               "zefrun: " + why + "\n" + kUsage + "Try 'zefrun --help' for more.\n"},
            std::nullopt};
}

} // namespace

TCommandLine ReadCommandLine(const std::vector<std::string>& args) {
    TCommandLine line;
    std::optional<std::string> answer; // "--help" or "--version"
    // Counts this program's own options, repeats included: --help --help gives 2 and is refused,
    // --help -reverse gives 1 and is answered.
    int ours = 0;
    // The loop header does not advance i; each branch moves it by the one or two arguments it
    // used.
    for (size_t i = 0; i < args.size();) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "--version") {
            answer = arg;
            ++ours;
            ++i;
        } else if (arg == "--site" || arg.starts_with("--site=")) {
            // Asks whether a name was given, not whether it has text: after --site= a second
            // --site is still refused.
            if (line.site) return refused("--site is given twice");
            if (arg == "--site" && i + 1 == args.size())
                return refused("--site needs the name of a saved site");
            // The next argument is the name even if it starts with a dash, so --site --help picks
            // a site called --help.
            line.site = arg == "--site" ? args[i + 1] : arg.substr(std::string_view("--site=").size());
            ++ours;
            i += arg == "--site" ? 2 : 1;
        } else if (const std::string_view name = dashedName(arg); withAttachedValue(name)) {
            ++i;
        } else if (const QtOption* option = qtOption(name)) {
            if (option->takesValue && i + 1 == args.size()) return refused(arg + " needs a value");
            i += option->takesValue ? 2 : 1;
        } else {
            // A lone dash or pair of dashes has an empty name and is reported as an unexpected
            // argument, like plain text.
            return refused(name.empty() && !arg.empty() ? "unexpected argument '" + arg + "'"
                                                        : "unknown option '" + arg + "'");
        }
    }
    if (answer && ours > 1) return refused(*answer + " takes no other option");
    if (answer == "--version") line.answer = TCommandLineAnswer{0, VersionText("zefrun"), ""};
    if (answer == "--help") line.answer = TCommandLineAnswer{0, std::string(kUsage) + kHelp, ""};
    return line;
}
