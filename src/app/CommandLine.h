// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's command line, answered before the application object exists: --version and
// --help must work without a display and without opening the store.
#include <optional>
#include <string>
#include <vector>

struct TCommandLineAnswer {
    int exitCode = 0;
    std::string out; // for standard output
    std::string err; // for standard error
};

// No arguments: nothing to answer, the window starts. Otherwise the texts to print and the
// exit code: 0 for --version and --help, 2 for anything else.
std::optional<TCommandLineAnswer> AnswerCommandLine(const std::vector<std::string>& args);
