// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zefrun-cli's command line: the action ("list", "run SITE COMMAND...", "run --all
// COMMAND...", "site add|set|remove|show NAME"), and the options, which may stand
// anywhere before "--". Site names and commands to send arrive in the locale's encoding
// and are kept as the Windows-1252 bytes the store and the server use; the fields of a
// site to save are kept as typed, for the checks the window's SAVE makes.
#include "platform/ftp/FtpSecurity.h"

#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    enum class Action { Help, Version, List, Run, SiteAdd, SiteSet, SiteRemove, SiteShow, Log };
    Action action = Action::Help;
    bool json = false;
    bool verbose = false;
    bool quiet = false; // no summary line
    bool keepGoing = false;
    // Set by --colour / --no-colour; unset, colour codes are kept only on a terminal.
    std::optional<bool> colour;
    int timeoutSeconds = 120;
    // Each of host lookup, connection, TLS handshake, greeting, and the reply to QUIT.
    int connectTimeoutSeconds = 20;
    // The whole run's bound; 0 for none.
    int deadlineSeconds = 0;
    // Logins tried again after one that failed for the network's reasons.
    int retries = 0;
    // 64 upper-case hexadecimal digits, or empty.
    std::string trustFingerprint;
    // The file whose first line is the master password of a protected store.
    std::optional<std::string> masterPasswordFile;
    // The command whose output's first line is that password; else
    // $ZEFRUN_MASTER_PASSWORD_COMMAND, when neither this nor the file is given.
    std::optional<std::string> masterPasswordCommand;

    // run: one site, or with allSites every saved one, or the sites of --sites.
    std::string site;
    bool allSites = false;
    std::vector<std::string> sites; // patterns (SitePattern.h), as stored bytes
    std::vector<std::string> exclude;
    int jobs = 8;
    bool manySites() const { return allSites || !sites.empty(); }
    // In order; "-" stands for the commands read from standard input at that place.
    std::vector<std::string> commands;
    // Set by --log / --no-log; unset, the window's "Keep Session Logs" decides.
    std::optional<bool> log;

    // log: the site (as stored bytes), the days from and to (inclusive, local dates as
    // typed, YYYY-MM-DD) and the text the lines must hold.
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::optional<std::string> grep;

    // site: the name and the fields given, in the locale's encoding.
    std::string siteName;
    std::optional<std::string> host;
    std::optional<std::string> port;
    std::optional<std::string> login;
    std::optional<TFtpSecurity> security;
    bool passwordStdin = false;
};

// Raises CliError (usage) naming what is wrong.
CliOptions ParseCliArguments(const std::vector<std::string>& args);
std::string CliUsage();
// For the shell's completion (the hidden option --complete-options), so it offers what
// this table takes: one line an option, "ACTION<tab>OPTION<tab>VALUE", ACTION "/" for
// none, "run/", "site/add" and the like, VALUE the value's name in --help, empty for an
// option without one. A refused option is left out.
std::string CliCompletionTable();
