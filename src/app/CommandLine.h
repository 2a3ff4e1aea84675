// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line, read in two steps. Before the application object exists,
// --version and --help are answered, so they need no display and no store, and the
// mistakes that need no list of Qt's options are refused. Then the application object
// takes Qt's own options (-style, -platform, -display, -reverse and whatever Qt and its
// platform know) out of the arguments, and what it leaves must all be the program's.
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

// args without the program's name, before Qt has seen them: an answer for --version and
// --help (exit code 0), or for a refused argument (2); nothing when the program goes on.
// Arguments of no option of the program's are left for Qt, but for a bare word that
// follows no option Qt could have taken.
std::optional<TCommandLineAnswer> AnswerBeforeQt(const std::vector<std::string>& args);
// args as the application object left them: the program's options, any other argument
// refused (exit code 2).
TCommandLine ReadCommandLine(const std::vector<std::string>& args);
