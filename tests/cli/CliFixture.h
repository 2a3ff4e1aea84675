// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// zefrun-cli run as a script runs it: a temporary store with saved sites that point at
// the scripted server on 127.0.0.1, the program started as a child process.
#include "ProgramRun.h"
#include "ScriptedFtpServer.h"
#include "TempStore.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// What save() stores for a site.
struct SiteToSave {
    std::string host = ScriptedFtpServer::host();
    int port = 0; // 0: the scripted server's
    std::string login = "bob";
    std::string password = "secret";
    std::optional<std::string> security = "None";
    std::optional<std::string> pin = std::nullopt;
};

class CliTest : public ::testing::Test {
protected:
    // Saves the site with its password enciphered under the profile cipher key.
    void save(const std::string& name, SiteToSave site = {});
    static void erase(const std::string& site);
    static std::string stored(const std::string& site, const std::string& ident);
    // One byte of the enciphered header changed: the password no longer deciphers.
    static void damagePassword(const std::string& site);

    ProgramResult cli(const QStringList& args, const QByteArray& input = {});
    // The commands the server received, from the first one after the login to QUIT.
    std::vector<std::string> sentAfterLogin() const;

    TempStore temp;
    ScriptedFtpServer server;
};

using Lines = std::vector<std::string>;

// The lines of a program's output.
Lines linesOf(const std::string& output);
Lines concat(std::initializer_list<Lines> parts);
