// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line, read before the application object exists: --version and
// --help must work without a display and without opening the store. Qt's own options
// (-style, -platform, -display, -reverse and the like) are left for Qt to take.
#include <optional>
#include <string>
#include <vector>

struct TCommandLineAnswer {
    int exitCode = 0;
    std::string out; // for standard output
    std::string err; // for standard error
};

struct TCommandLine {
    // Set when the program ends at once: --version, --help, or an argument refused.
    std::optional<TCommandLineAnswer> answer;
    // --site NAME: the saved site picked at start, as its bytes were given.
    std::optional<std::string> site;
};

// args without the program's name. An answer's exit code is 0 for --version and --help,
// 2 for anything refused.
TCommandLine ReadCommandLine(const std::vector<std::string>& args);
