// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zefrun-cli's command line: the action ("list" or "run SITE COMMAND..."), and the
// options, which may stand anywhere before "--". Site names and commands arrive in the
// locale's encoding and are kept as the Windows-1252 bytes the store and the server use.
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    enum class Action { Help, Version, List, Run };
    Action action = Action::Help;
    bool json = false;
    bool verbose = false;
    bool keepGoing = false;
    // Set by --colour / --no-colour; unset, colour codes are kept only on a terminal.
    std::optional<bool> colour;
    int timeoutSeconds = 120;
    // 64 upper-case hexadecimal digits, or empty.
    std::string trustFingerprint;
    std::string site;
    // In order; "-" stands for the commands read from standard input at that place.
    std::vector<std::string> commands;
};

// Raises CliError (usage) naming what is wrong.
CliOptions ParseCliArguments(const std::vector<std::string>& args);
std::string CliUsage();
