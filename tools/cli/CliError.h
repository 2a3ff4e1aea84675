// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failure of zefrun-cli: the one line it prints on standard error and the exit code it
// ends with. Scripts and cron jobs tell the cases apart by the code alone.
#include <csignal>
#include <stdexcept>
#include <string>

enum CliExit {
    kExitOk = 0,
    kExitCommandFailed = 1,          // a command got a 4xx/5xx reply
    kExitUsage = 2,                  // bad arguments, unknown site, unreadable store or password
    kExitConnection = 3,             // connection, login, TLS or time-out
    kExitInterrupted = 128 + SIGINT, // SIGINT ended the run, as shells report it
    kExitTerminated = 128 + SIGTERM, // SIGTERM ended the run
};

class CliError : public std::runtime_error {
public:
    CliError(CliExit code, const std::string& message) : std::runtime_error(message), code_(code) {}
    CliExit code() const { return code_; }

private:
    CliExit code_;
};
