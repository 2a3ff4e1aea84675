// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOptions.h"

#include "CliError.h"
#include "CliText.h"
#include "core/sites/CertificatePin.h"
#include "core/sites/SiteSave.h"
#include "core/sites/SiteSecurity.h"
#include "platform/system/ConsoleIo.h"

#include <QDate>
#include <algorithm>
#include <charconv>

namespace {

// Turns the command line of zefrun-cli into a CliOptions, or raises CliError with the usage exit
// code. ParseCliArguments first sorts the words into positional arguments and options found in
// kOptions; nothing is applied yet, as an option may stand before the action it belongs to. Once
// the action is known, applyAll checks each option against it and calls the option's function,
// which checks the value where needed and stores it. The help and the completion table are built
// from the same rows, so parser and texts stay in step.
constexpr int kMaxTimeoutSeconds = 86400;
constexpr int kMaxJobs = 500;
constexpr int kMaxRetries = 100;
// SHA-256 gives 256 bits and a hexadecimal digit holds 4 of them: 256 / 4 = 64.
constexpr size_t kFingerprintDigits = 64;
constexpr size_t kHelpColumn = 31;

// The actions an option goes with.
enum ActionBit : unsigned {
    // Each action has a bit of its own, so one number can name several: --trust-fingerprint has
    // kForRun | kForSiteAdd, 2 + 4 = 6. A new action needs a free power of two, or its options
    // would pass for another action's.
    kForList = 1,
    kForRun = 2,
    kForSiteAdd = 4,
    kForSiteSet = 8,
    kForSiteRemove = 16,
    kForSiteShow = 32,
    kForLog = 64,
    kForSiteFields = kForSiteAdd | kForSiteSet,
};

// Options of one group set the same thing: at most one of them may be given, once.
enum Group {
    // The one group applyAll does not count. It suits switches that give the same result however
    // often they are given, such as --json.
    kRepeatable,
    kTimeout,
    kConnectTimeout,
    kDeadline,
    kRetries,
    kFingerprint,
    kColour,
    // Shared by --all and --sites, which both choose the sites and so shut each other out;
    // --exclude narrows either one and therefore has its own group.
    kSelection,
    kExclude,
    kJobs,
    kHost,
    kPort,
    kUser,
    kSecurity,
    kMasterPassword,
    kLog,
    kSince,
    kUntil,
    kGrep
};

struct Option {
    const char* name;
    const char* value; // the value's name in --help; nullptr for an option without one
    unsigned actions;
    Group group;
    // A plain function pointer, so the lambdas in the table must not capture. The value is empty
    // for an option that takes none. A bad value is refused by raising CliError.
    void (*apply)(CliOptions& options, const std::string& value);
    // nullptr keeps the option out of --help, as with second spellings such as -v;
    // CliCompletionTable still lists those.
    const char* help;
};

// Never returns, which callers rely on: security() dereferences its optional right after the check
// that ends here.
[[noreturn]] void usageError(const std::string& message) {
    throw CliError(kExitUsage, message);
}

// "NEED, not 'TEXT'", with what was typed shown on one line.
[[noreturn]] void badValue(const std::string& need, const std::string& text) {
    usageError(need + ", not '" + localWithControlsShown(text) + "'");
}

// from_chars takes no leading blank or plus sign and stops at the first character that does not
// fit, so the end is compared too: "12" passes, while "12s" stops at the "s" and is refused. A
// number too large for int comes back as an error and does not wrap. Both low and high are
// allowed.
int wholeNumber(const std::string& text, int low, int high, const std::string& what) {
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || number < low ||
        number > high)
        badValue(what + " from " + std::to_string(low) + " to " + std::to_string(high), text);
    return number;
}

int seconds(const std::string& option, const std::string& text) {
    return wholeNumber(text, 1, kMaxTimeoutSeconds, option + " needs a whole number of seconds");
}

// As the window shows it (pairs joined by ':') or as stored; either case.
std::string fingerprint(const std::string& text) {
    const std::string digits = TypedFingerprint(text);
    const bool hex = std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(c); });
    // Both tests are needed: all_of is true for an empty text, which only the length check stops.
    if (digits.size() != kFingerprintDigits || !hex)
        badValue("--trust-fingerprint needs the certificate's SHA-256 fingerprint, 64 hexadecimal digits",
                 text);
    return digits;
}

// The site patterns of --sites or --exclude, as stored bytes. A name never holds a
// backslash, so "\," stands for a comma within one.
std::vector<std::string> siteList(const std::string& option, const std::string& text) {
    std::vector<std::string> names;
    std::string local;
    // Runs one step past the last character, so that the end of the text closes the last name as a
    // comma would. "a\,b,c" gives "a,b" at the bare comma and "c" at the end; "a," gives an empty
    // second name and is refused.
    for (size_t i = 0; i <= text.size(); ++i) {
        // The pair is looked for before the bare comma, and ++i steps over the backslash so that
        // just the comma is kept. A backslash before another character stays in the name.
        if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] == ',') {
            local += text[++i];
            continue;
        }
        if (i < text.size() && text[i] != ',') {
            local += text[i];
            continue;
        }
        const std::string name = FromLocalText(local, "the site name");
        if (name.empty()) badValue(option + " needs site names or patterns joined by ','", text);
        names.push_back(name);
        local.clear();
    }
    return names;
}

// Empty is left to the save, which refuses it in the window's words.
std::string port(const std::string& text) {
    if (text.empty()) return text;
    // Called for its range check alone; the text is returned as typed, so "0021" keeps its zeros.
    wholeNumber(text, 1, 65535, "--port needs a port");
    return text;
}

// The limit is on the decoded text and not on its bytes: in a UTF-8 locale a name with accented
// letters has more bytes than characters and would be refused too early. The text itself is
// returned in the local encoding.
std::string login(const std::string& text) {
    if (QString::fromLocal8Bit(text).size() > kLoginFieldLength)
        badValue("--user takes at most " + std::to_string(kLoginFieldLength) +
                     " characters, as the window's LOGIN field",
                 text);
    return text;
}

TFtpSecurity security(const std::string& text) {
    const auto security = SecurityNamed(text);
    if (!security) badValue("--security needs none, explicit or implicit", text);
    return *security;
}

// The parsed date serves only as a check, which refuses "2024-02-30" as no real day; the text is
// what is kept.
std::string logDate(const std::string& text, const std::string& option) {
    if (!QDate::fromString(QString::fromStdString(text), "yyyy-MM-dd").isValid())
        badValue(option + " needs a day written YYYY-MM-DD", text);
    return text;
}

// Has a row in the table so that the option gets this explanation and not "unknown option". Its
// address is also the mark by which CliCompletionTable leaves that row out.
[[noreturn]] void refusePassword(CliOptions&, const std::string&) {
    usageError("--password is refused: other users can read a command line; type the password when asked, "
               "or give it on standard input with --password-stdin");
}

// The order of the rows is their order in the help and in the completion table. Names must be
// unique, as findOption returns the first match. Options that contradict each other need a common
// group, since their functions do not look at one another.
const Option kOptions[] = {
    {"--all", nullptr, kForRun, kSelection, [](CliOptions& o, const std::string&) { o.allSites = true; },
     "every saved site, in place of SITE"},
    {"--sites", "A,B,...", kForList | kForRun, kSelection,
     [](CliOptions& o, const std::string& v) { o.sites = siteList("--sites", v); },
     "these saved sites, in place of SITE: names or patterns such as 'eu-*', any case"},
    {"--exclude", "A,B,...", kForList | kForRun, kExclude,
     [](CliOptions& o, const std::string& v) { o.exclude = siteList("--exclude", v); },
     "less the sites these names or patterns match"},
    {"--jobs", "N", kForRun, kJobs,
     [](CliOptions& o, const std::string& v) {
         o.jobs = wholeNumber(v, 1, kMaxJobs, "--jobs needs a number");
     },
     "sites logged in to at once (default 8)"},
    {"--json", nullptr, kForList | kForRun | kForSiteShow, kRepeatable,
     [](CliOptions& o, const std::string&) { o.json = true; },
     "one JSON object a command, with \"site\" for many"},
    {"--no-colour", nullptr, kForRun, kColour, [](CliOptions& o, const std::string&) { o.colour = false; },
     "drop glftpd's colour codes (or --no-color)"},
    {"--no-color", nullptr, kForRun, kColour, [](CliOptions& o, const std::string&) { o.colour = false; },
     nullptr},
    {"--colour", nullptr, kForRun, kColour, [](CliOptions& o, const std::string&) { o.colour = true; },
     "keep them (or --color); default: only on a terminal, unless NO_COLOR is set or TERM=dumb"},
    {"--color", nullptr, kForRun, kColour, [](CliOptions& o, const std::string&) { o.colour = true; },
     nullptr},
    {"--keep-going", nullptr, kForRun, kRepeatable,
     [](CliOptions& o, const std::string&) { o.keepGoing = true; },
     "send a site's commands after a failed one too"},
    {"--timeout", "SECONDS", kForRun, kTimeout,
     [](CliOptions& o, const std::string& v) { o.timeoutSeconds = seconds("--timeout", v); },
     "limit of the wait for each reply (default 120)"},
    {"--connect-timeout", "SECONDS", kForRun, kConnectTimeout,
     [](CliOptions& o, const std::string& v) { o.connectTimeoutSeconds = seconds("--connect-timeout", v); },
     "limit of each of host lookup, connection, TLS and greeting (default 20)"},
    {"--deadline", "SECONDS", kForRun, kDeadline,
     [](CliOptions& o, const std::string& v) { o.deadlineSeconds = seconds("--deadline", v); },
     "end the whole run by then: sites still running get QUIT, and count as time-outs"},
    {"--retries", "N", kForRun, kRetries,
     [](CliOptions& o, const std::string& v) {
         o.retries = wholeNumber(v, 0, kMaxRetries, "--retries needs a number");
     },
     "log in again after a connection or login the network failed, pausing 0.5 s, 1 s, ...; "
     "a command sent is never sent again (default 0)"},
    {"--trust-fingerprint", "SHA256", kForRun | kForSiteAdd, kFingerprint,
     [](CliOptions& o, const std::string& v) { o.trustFingerprint = fingerprint(v); },
     "accept and pin the certificate of this fingerprint (site add: pin it)"},
    {"--master-password-file", "FILE", kForRun | kForSiteFields, kMasterPassword,
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) usageError("--master-password-file needs a file");
         o.masterPasswordFile = v;
     },
     "the master password of protected saved passwords: this file's first line"},
    {"--master-password-command", "CMD", kForRun | kForSiteFields, kMasterPassword,
     [](CliOptions& o, const std::string& v) {
         if (v.empty()) usageError("--master-password-command needs a command");
         o.masterPasswordCommand = v;
     },
     "or the first line this command writes, such as 'pass show zefrun' (also "
     "$ZEFRUN_MASTER_PASSWORD_COMMAND)"},
    {"--log", nullptr, kForRun, kLog, [](CliOptions& o, const std::string&) { o.log = true; },
     "append the session to the site's log (default: as the window's \"Keep Session Logs\")"},
    {"--no-log", nullptr, kForRun, kLog, [](CliOptions& o, const std::string&) { o.log = false; },
     "keep no session log"},
    {"--since", "DATE", kForLog, kSince,
     [](CliOptions& o, const std::string& v) { o.since = logDate(v, "--since"); },
     "lines of this day (YYYY-MM-DD) and later"},
    {"--until", "DATE", kForLog, kUntil,
     [](CliOptions& o, const std::string& v) { o.until = logDate(v, "--until"); },
     "lines of this day and earlier"},
    {"--grep", "TEXT", kForLog, kGrep, [](CliOptions& o, const std::string& v) { o.grep = v; },
     "only the lines that hold TEXT (letter case ignored)"},
    {"--verbose", nullptr, kForRun, kRepeatable, [](CliOptions& o, const std::string&) { o.verbose = true; },
     "the login exchange on standard error (or -v)"},
    {"-v", nullptr, kForRun, kRepeatable, [](CliOptions& o, const std::string&) { o.verbose = true; },
     nullptr},
    {"--quiet", nullptr, kForRun, kRepeatable, [](CliOptions& o, const std::string&) { o.quiet = true; },
     "no summary line of the sites that failed (or -q); their own lines stay"},
    {"-q", nullptr, kForRun, kRepeatable, [](CliOptions& o, const std::string&) { o.quiet = true; }, nullptr},
    {"--host", "HOST", kForSiteFields, kHost, [](CliOptions& o, const std::string& v) { o.host = v; },
     "host name or IP address"},
    {"--port", "PORT", kForSiteFields, kPort, [](CliOptions& o, const std::string& v) { o.port = port(v); },
     "port (add: default 21)"},
    {"--user", "LOGIN", kForSiteFields, kUser,
     [](CliOptions& o, const std::string& v) { o.login = login(v); }, "login name"},
    {"--security", "none|explicit|implicit", kForSiteFields, kSecurity,
     [](CliOptions& o, const std::string& v) { o.security = security(v); },
     "TLS of the control connection (add: default explicit)"},
    {"--password-stdin", nullptr, kForSiteFields, kRepeatable,
     [](CliOptions& o, const std::string&) { o.passwordStdin = true; },
     "the password from standard input's first line, not asked"},
    {"--password", "PASSWORD", kForSiteFields, kRepeatable, refusePassword, nullptr},
};

// An option as read, kept until the action is known. The pointer leads into kOptions, which lives
// as long as the program.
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
    // The first equals sign divides, so "--grep=a=b" has the value "a=b". "--grep=" has an empty
    // value, which differs from none: the next argument is then not taken. Short options are not
    // split, so "-v=1" stays whole and is unknown.
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos) return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// A lone "-" counts as positional, since run takes it as the command that reads the standard
// input.
bool isOption(const std::string& arg) {
    return arg.size() > 1 && arg[0] == '-';
}

void applyAll(CliOptions& options, const std::vector<GivenOption>& given, unsigned action, const char* word) {
    std::vector<Group> seen;
    for (const auto& g : given) {
        if (!(g.option->actions & action))
            usageError(std::string(g.option->name) + " does not go with " + word);
        // --log with --no-log ends here, as does --timeout given twice, since each pair has one
        // group. Without this the last one would win in silence.
        if (g.option->group != kRepeatable && std::count(seen.begin(), seen.end(), g.option->group))
            usageError(std::string(g.option->name) + " is given twice, or with an option it contradicts");
        seen.push_back(g.option->group);
        g.option->apply(options, g.value);
    }
}

void checkCommand(const std::string& command) {
    // An empty text has no character outside the blanks either, so this catches "" as well as a
    // text of spaces.
    if (command.find_first_not_of(" \t") == std::string::npos) usageError("a command must not be empty");
    // A line break would send the rest as a command of its own.
    if (command.find_first_of("\r\n") != std::string::npos)
        usageError("a command must be one line: '" + localWithControlsShown(command) +
                   "' holds a line break");
}

void parseRun(CliOptions& options, const std::vector<GivenOption>& given,
              const std::vector<std::string>& positional) {
    options.action = CliOptions::Action::Run;
    // Has to come first: manySites() below asks about the choice that --all and --sites make here.
    applyAll(options, given, kForRun, "run");
    // Index of the first command. For "run alpha STAT" it becomes 2, as 1 is the site; for "run
    // --all STAT" the option is not among the positional words, and it stays 1.
    size_t first = 1;
    if (!options.exclude.empty() && !options.manySites()) usageError("--exclude goes with --all or --sites");
    if (!options.manySites()) {
        if (positional.size() < 3)
            usageError(
                "run needs a site and at least one command: run SITE COMMAND... (or run --all COMMAND...)");
        options.site = FromLocalText(positional[1], "the site name");
        if (options.site.empty()) usageError("the site name must not be empty");
        first = 2;
    } else if (positional.size() < 2) {
        usageError("run needs at least one command to send");
    }
    for (size_t i = first; i < positional.size(); ++i) {
        const std::string& command = positional[i];
        // The "-" is kept unchanged in commands as a marker, so counting the earlier ones finds a
        // second use. A stream read to its end has nothing left for another.
        if (command == "-" && std::count(options.commands.begin(), options.commands.end(), "-"))
            usageError("'-' reads the standard input once; give it once");
        if (command != "-") checkCommand(command);
        options.commands.push_back(command == "-" ? command : FromLocalText(command, "the command"));
    }
}

const struct SiteAction {
    const char* word;
    CliOptions::Action action;
    unsigned bit;
} kSiteActions[] = {
    {"add", CliOptions::Action::SiteAdd, kForSiteAdd},
    {"set", CliOptions::Action::SiteSet, kForSiteSet},
    {"remove", CliOptions::Action::SiteRemove, kForSiteRemove},
    {"show", CliOptions::Action::SiteShow, kForSiteShow},
};

void parseSite(CliOptions& options, const std::vector<GivenOption>& given,
               const std::vector<std::string>& positional) {
    const auto wrong = [] {
        usageError("site needs add, set, remove or show, and a site name: site add NAME ...");
    };
    if (positional.size() < 2) wrong();
    const auto* action = std::find_if(std::begin(kSiteActions), std::end(kSiteActions),
                                      [&](const SiteAction& a) { return positional[1] == a.word; });
    if (action == std::end(kSiteActions)) wrong();
    options.action = action->action;
    const std::string word = std::string("site ") + action->word;
    // Options are applied before the names are counted, so a misplaced option is reported ahead of
    // a missing site name.
    applyAll(options, given, action->bit, word.c_str());
    if (positional.size() != 3) usageError(word + " takes one site name");
    // Kept as typed, without the FromLocalText that run and log put their site names through.
    options.siteName = positional[2];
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
            // From here on each word is positional, which is how a site name or command that
            // starts with "-" can be given.
            optionsEnd = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            // Only noted here: the rest of the line is still read, so an unknown option is
            // reported even beside --help.
            help = true;
            continue;
        }
        if (arg == "--version") {
            version = true;
            continue;
        }
        auto [name, inlineValue] = splitOption(arg);
        const Option* option = findOption(name);
        if (!option) usageError("unknown option " + localWithControlsShown(name));
        // Without this, "--json=no" would switch JSON on.
        if (!option->value && inlineValue) usageError(name + " takes no value");
        std::string value;
        if (option->value) {
            if (inlineValue) {
                value = *inlineValue;
            } else {
                if (i + 1 == args.size()) usageError(name + " needs a value");
                // The next word is the value whatever it looks like, so "--grep -x" looks for
                // "-x", and "--since --help" does not ask for help. Stepping i keeps the word from
                // being read again as an option or a positional argument.
                value = args[++i];
            }
        }
        given.push_back({option, value});
    }

    CliOptions options;
    // Help wins over --version and over the checks that follow, such as a missing action or
    // options that do not go together. The options are returned with their defaults.
    if (help) return options;
    if (version) {
        options.action = CliOptions::Action::Version;
        return options;
    }
    if (positional.empty())
        usageError(
            "say what to do: list, run SITE COMMAND..., or site add NAME (zefrun-cli --help tells more)");
    const std::string& word = positional[0];
    if (word == "list") {
        options.action = CliOptions::Action::List;
        applyAll(options, given, kForList, "list");
        if (positional.size() > 1) usageError("list takes no arguments");
    } else if (word == "run") {
        parseRun(options, given, positional);
    } else if (word == "site") {
        parseSite(options, given, positional);
    } else if (word == "log") {
        options.action = CliOptions::Action::Log;
        applyAll(options, given, kForLog, "log");
        if (positional.size() != 2)
            usageError("log takes one site name: log SITE [--since DATE] [--until DATE]");
        options.site = FromLocalText(positional[1], "the site name");
        if (options.site.empty()) usageError("the site name must not be empty");
    } else {
        usageError("unknown action '" + localWithControlsShown(word) + "': use list, run, site or log");
    }
    return options;
}

// Each row holds the action's path, the option and the name of its value, parted by tabs: "log/",
// "--since", "DATE". The last field is empty for an option without a value. An option has a row
// for each action it goes with, so --json has three.
std::string CliCompletionTable() {
    const struct {
        const char* action;
        unsigned bit;
    } actions[] = {{"list/", kForList},
                   {"run/", kForRun},
                   {"site/add", kForSiteAdd},
                   {"site/set", kForSiteSet},
                   {"site/remove", kForSiteRemove},
                   {"site/show", kForSiteShow},
                   {"log/", kForLog}};
    // The scan handles these two itself and they have no row in kOptions, so they are written by
    // hand under the path "/".
    std::string table = "/\t--help\t\n/\t--version\t\n";
    for (const auto& action : actions)
        for (const auto& option : kOptions)
            if ((option.actions & action.bit) && option.apply != refusePassword)
                table += std::string(action.action) + '\t' + option.name + '\t' +
                         (option.value ? option.value : "") + '\n';
    return table;
}

std::string CliUsage() {
    std::string usage =
        "usage:\n"
        "  zefrun-cli list [--sites A,B,...] [--exclude A,B,...] [--json]\n"
        "  zefrun-cli run SITE COMMAND... [options]\n"
        "  zefrun-cli run --all | --sites A,B,... [--exclude A,B,...] [--jobs N] COMMAND... [options]\n"
        "  zefrun-cli site add NAME --host HOST [--port PORT] --user LOGIN [--security S] "
        "[--password-stdin]\n"
        "  zefrun-cli site set NAME [--host HOST] [--port PORT] [--user LOGIN] [--security S] "
        "[--password-stdin]\n"
        "  zefrun-cli site remove NAME\n"
        "  zefrun-cli site show NAME [--json]\n"
        "  zefrun-cli log SITE [--since DATE] [--until DATE] [--grep TEXT]\n"
        "  zefrun-cli --help | --version\n"
        "\n"
        "list         the saved sites: name, host, port, login name, security\n"
        "run          log into the saved site SITE, send each COMMAND as one line, log off;\n"
        "             a COMMAND of '-' reads commands from standard input, one a line\n"
        "             (blank lines and lines starting with '#' skipped). With --all or\n"
        "             --sites, each site on its own connection, its lines prefixed 'NAME: '\n"
        "site add     save a new site as the window's SAVE does; the password is asked\n"
        "             twice on the terminal, without echo\n"
        "site set     change only the fields given of a saved site\n"
        "site remove  delete a saved site, as the window's DELETE does\n"
        "site show    a saved site without its password\n"
        "log          the lines of a site's session logs, oldest first\n";
    // An option with bits of two sections is printed in both, as the master password ones are.
    // There is no section for list or site show, so their --json is explained under run.
    const struct {
        const char* title;
        unsigned bit;
    } sections[] = {{"run", kForRun}, {"site add and site set", kForSiteFields}, {"log", kForLog}};
    for (const auto& section : sections) {
        usage += std::string("\noptions of ") + section.title + ":\n";
        for (const auto& option : kOptions) {
            // The left part of --jobs, "  --jobs N", has 10 characters and gets 21 blanks to reach
            // column 31. That of --security has 35, so its text starts on the next line. Exactly
            // 31 counts as too long as well, or no blank would part the two.
            if (!option.help || !(option.actions & section.bit)) continue;
            const std::string left =
                std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
            // A long one has its text on a line of its own.
            usage += left.size() < kHelpColumn ? left + std::string(kHelpColumn - left.size(), ' ')
                                               : left + "\n" + std::string(kHelpColumn, ' ');
            usage += std::string(option.help) + "\n";
        }
    }
    // Written by hand, so it has to follow CliExit when a code there changes its meaning.
    usage += "\n"
             "exit codes: 0 done, 1 a command failed, 2 usage, site, store, password or its key,\n"
             "            3 connection, login, TLS or time-out; for many sites the worst of them\n";
    return usage;
}
