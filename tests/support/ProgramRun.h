// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one of the project's programs as a child process, feeding its standard input and
// collecting both outputs. Events keep being processed while it runs, so a server of the
// test in this thread can answer it.
#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string>

struct ProgramResult {
    int exitCode = -1; // -1 when it did not start, crashed or had to be killed
    std::string out;
    std::string err;
};

ProgramResult runProgram(const QString& program, const QStringList& args, const QByteArray& input = {},
                         int timeoutMs = 60000,
                         const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

// Waits, processing events, until a running child's standard error holds text, gathering
// what it wrote there into err. False when it did not come in time.
bool waitForStandardError(QProcess& process, const QByteArray& text, QByteArray& err);
