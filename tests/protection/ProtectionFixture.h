// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The saved passwords protected for real: zefrun-reg and zefrun-cli run as child processes
// on a temporary store, sites that point at the scripted server on 127.0.0.1, and the
// desktop keyring of the private D-Bus session that tests/support/with-secret-service
// starts for this test program.
#include "ProgramRun.h"
#include "ScriptedFtpServer.h"
#include "TempStore.h"

#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <map>
#include <string>

class ProtectionTest : public ::testing::Test {
protected:
    // Saves a site at the scripted server, its password under the key kept in the store.
    void saveSite(const std::string& name, const std::string& login, const std::string& password);
    // A file of the test's folder holding text, readable by its owner only unless mode says.
    QString secretFile(const QString& name, const std::string& text, int mode = 0600);

    ProgramResult reg(const QStringList& args, const QProcessEnvironment& env = keyringSession());
    ProgramResult cli(const QStringList& args, const QProcessEnvironment& env = keyringSession(),
                      const QByteArray& input = {});
    // The test's own environment, with the session bus of its keyring.
    static QProcessEnvironment keyringSession();
    // As in cron or over ssh: no session bus and no display to start one from.
    static QProcessEnvironment noKeyring();

    static std::string stored(const std::string& path, const std::string& ident);

    // The sites saved, by name, with their passwords as typed.
    std::map<std::string, std::string> passwords;
    TempStore temp;
    ScriptedFtpServer server;
};

// Every value anywhere in the store, tried as a cipher key (as stored, and as the bytes
// its hexadecimal stands for): the sites whose saved password one of them deciphers, as
// "site (by Key\Value)". Empty for a store that gives away no password.
std::vector<std::string> PasswordsTheStoreGivesAway(const std::map<std::string, std::string>& passwords);
// A method of the session's Secret Service called by another program (dbus-send), on its
// object below /org/freedesktop/secrets ("" for the service itself).
ProgramResult CallSecretService(const QString& object, const QString& method, const QStringList& args);
// Whether any of the store's files (the database, its -wal and -shm) holds text.
bool StoreFilesHold(const QString& store, const std::string& text);
