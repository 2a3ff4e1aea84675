// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOptions.h"

#include "CliError.h"
#include "CliText.h"
#include "profiles/CertificatePin.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr int kMaxTimeoutSeconds = 86400;
constexpr size_t kFingerprintDigits = 64;

enum ActionBit : unsigned { kForList = 1, kForRun = 2 };

// Options of one group set the same thing: at most one of them may be given, once.
enum Group { kRepeatable, kTimeout, kFingerprint, kColour };

struct Option {
    const char* name;
    bool takesValue;
    unsigned actions;
    Group group;
    void (*apply)(CliOptions& options, const std::string& value);
};

[[noreturn]] void usageError(const std::string& message) {
    throw CliError(kExitUsage, message);
}

int timeoutSeconds(const std::string& text) {
    int seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || seconds < 1 ||
        seconds > kMaxTimeoutSeconds)
        usageError("--timeout needs a whole number of seconds from 1 to " +
                   std::to_string(kMaxTimeoutSeconds) + ", not '" + text + "'");
    return seconds;
}

// As the window shows it (pairs joined by ':') or as stored; either case.
std::string fingerprint(const std::string& text) {
    const std::string digits = TypedFingerprint(text);
    const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(c); });
    if (digits.size() != kFingerprintDigits || !hex)
        usageError("--trust-fingerprint needs the certificate's SHA-256 fingerprint, 64 hexadecimal digits, "
                   "not '" +
                   text + "'");
    return digits;
}

void setJson(CliOptions& o, const std::string&) {
    o.json = true;
}
void setVerbose(CliOptions& o, const std::string&) {
    o.verbose = true;
}
void setKeepGoing(CliOptions& o, const std::string&) {
    o.keepGoing = true;
}
void keepColour(CliOptions& o, const std::string&) {
    o.colour = true;
}
void dropColour(CliOptions& o, const std::string&) {
    o.colour = false;
}
void setTimeout(CliOptions& o, const std::string& v) {
    o.timeoutSeconds = timeoutSeconds(v);
}
void setFingerprint(CliOptions& o, const std::string& v) {
    o.trustFingerprint = fingerprint(v);
}

const Option kOptions[] = {
    {"--json", false, kForList | kForRun, kRepeatable, setJson},
    {"--verbose", false, kForRun, kRepeatable, setVerbose},
    {"-v", false, kForRun, kRepeatable, setVerbose},
    {"--keep-going", false, kForRun, kRepeatable, setKeepGoing},
    {"--colour", false, kForRun, kColour, keepColour},
    {"--color", false, kForRun, kColour, keepColour},
    {"--no-colour", false, kForRun, kColour, dropColour},
    {"--no-color", false, kForRun, kColour, dropColour},
    {"--timeout", true, kForRun, kTimeout, setTimeout},
    {"--trust-fingerprint", true, kForRun, kFingerprint, setFingerprint},
};

struct GivenOption {
    const Option* option;
    std::string value;
};

const Option* findOption(const std::string& name) {
    for (const auto& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// An option's name and, for "--name=value", its value.
std::pair<std::string, std::optional<std::string>> splitOption(const std::string& arg) {
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

bool isOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

void applyAll(CliOptions& options, const std::vector<GivenOption>& given, unsigned action, const char* word) {
    std::vector<Group> seen;
    for (const auto& g : given) {
        if (!(g.option->actions & action))
            usageError(std::string(g.option->name) + " does not go with " + word);
        if (g.option->group != kRepeatable && std::count(seen.begin(), seen.end(), g.option->group))
            usageError(std::string(g.option->name) + " is given twice, or with an option it contradicts");
        seen.push_back(g.option->group);
        g.option->apply(options, g.value);
    }
}

void checkCommand(const std::string& command) {
    if (command.find_first_not_of(" \t") == std::string::npos) usageError("a command must not be empty");
    // A line break would send the rest as a command of its own.
    if (command.find_first_of("\r\n") != std::string::npos)
        usageError("a command must be one line: '" + command + "' holds a line break");
}

} // namespace

CliOptions ParseCliArguments(const std::vector<std::string>& args) {
    std::vector<GivenOption> given;
    std::vector<std::string> positional;
    bool help = false;
    bool version = false;
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnd || !isOption(arg)) {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        auto [name, inlineValue] = splitOption(arg);
        const Option* option = findOption(name);
        if (!option) usageError("unknown option " + name);
        if (!option->takesValue && inlineValue) usageError(name + " takes no value");
        std::string value;
        if (option->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 == args.size()) usageError(name + " needs a value");
                value = args[++i];
            }
        }
        given.push_back({option, value});
    }

    CliOptions options;
    if (help) return options;
    if (version) {
        options.action = CliOptions::Action::Version;
        return options;
    }
    if (positional.empty())
        usageError("say what to do: list, or run SITE COMMAND... (zefrun-cli --help tells more)");
    const std::string& word = positional[0];
    if (word == "list") {
        options.action = CliOptions::Action::List;
        applyAll(options, given, kForList, "list");
        if (positional.size() > 1) usageError("list takes no arguments");
        return options;
    }
    if (word != "run") usageError("unknown action '" + word + "': use list, or run SITE COMMAND...");
    options.action = CliOptions::Action::Run;
    applyAll(options, given, kForRun, "run");
    if (positional.size() < 3) usageError("run needs a site and at least one command: run SITE COMMAND...");
    options.site = FromLocalText(positional[1], "the site name");
    if (options.site.empty()) usageError("the site name must not be empty");
    for (size_t i = 2; i < positional.size(); ++i) {
        const std::string& command = positional[i];
        if (command == "-" && std::count(options.commands.begin(), options.commands.end(), "-"))
            usageError("'-' reads the standard input once; give it once");
        if (command != "-") checkCommand(command);
        options.commands.push_back(command == "-" ? command : FromLocalText(command, "the command"));
    }
    return options;
}

std::string CliUsage() {
    return "usage:\n"
           "  zefrun-cli list [--json]\n"
           "  zefrun-cli run SITE COMMAND... [options]\n"
           "  zefrun-cli --help | --version\n"
           "\n"
           "list      the saved sites: name, host, port, login name, security\n"
           "run       log into the saved site SITE, send each COMMAND as one line, log off;\n"
           "          a COMMAND of '-' reads commands from standard input, one a line\n"
           "          (blank lines and lines starting with '#' skipped)\n"
           "\n"
           "options of run:\n"
           "  --json                       one JSON object a command: command, code, lines\n"
           "  --no-colour, --colour        drop or keep glftpd's colour codes\n"
           "                               (default: kept only on a terminal)\n"
           "  --keep-going                 send the commands after a failed one too\n"
           "  --timeout SECONDS            limit of the wait for each reply (default 120)\n"
           "  --trust-fingerprint SHA256   accept and pin the certificate of this fingerprint\n"
           "  -v, --verbose                the login exchange on standard error\n"
           "\n"
           "exit codes: 0 done, 1 a command failed, 2 usage, site, store or password,\n"
           "            3 connection, login, TLS or time-out\n";
}
