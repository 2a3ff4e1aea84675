// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one of the project's programs on a pseudo-terminal, as a user at a terminal runs
// it: standard input, output and error are the terminal, and what it writes is taken
// byte for byte, escape sequences included. Events keep being processed while it runs,
// so a server of the test in this thread can answer it.
#include <QStringList>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct TerminalResult {
    int exitCode = -1; // -1 when it did not start, crashed or had to be killed
    // Everything the terminal received: the program's output and the echo of what was typed.
    std::string bytes;
    // The terminal echoes what is typed, as the program left it.
    bool echoing = false;
};

// Each answer is typed once the terminal shows its prompt, in order; before, when given,
// runs first (another program acting while this one waits at its prompt).
struct TerminalAnswer {
    std::string prompt;
    std::string typed;
    std::function<void()> before = {};
};
using TerminalAnswers = std::vector<TerminalAnswer>;

// The terminal is one that shows colours (TERM=xterm-256color, NO_COLOR unset) unless
// environment ("NAME=VALUE" each) says otherwise.
TerminalResult runOnTerminal(const std::string& program, const QStringList& args,
                             const TerminalAnswers& answers = {}, int timeoutMs = 30000,
                             const std::vector<std::string>& environment = {});
