// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramRun.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

// Starts the child, hands over its whole input and processes events until it ends or the time is
// up; the outputs are read only after a finished run. A failed start or a time-out records a test
// failure and returns the default result.
ProgramResult runProgram(const QString& program, const QStringList& args, const QByteArray& input,
                         int timeoutMs, const QProcessEnvironment& env) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    const std::string shown = (program + ' ' + args.join(' ')).toStdString();
    if (!process.waitForStarted()) {
        ADD_FAILURE() << "did not start: " << shown;
        return {};
    }
    process.write(input);
    // Gives the child its end of input; a program that reads to the end would otherwise wait until
    // the time-out.
    process.closeWriteChannel();
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        ADD_FAILURE() << "did not finish: " << shown;
        process.kill();
        process.waitForFinished();
        return {};
    }
    ProgramResult result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

// Appends to err, so a text split over two reads is still found.
bool waitForStandardError(QProcess& process, const QByteArray& text, QByteArray& err) {
    return waitUntil([&] {
        err += process.readAllStandardError();
        return err.contains(text);
    });
}
