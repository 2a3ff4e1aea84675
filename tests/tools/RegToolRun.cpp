// SPDX-License-Identifier: GPL-3.0-or-later
#include "RegToolRun.h"

#include <QProcess>
#include <gtest/gtest.h>

// Starts the tool, feeds it the input and collects its exit code and both output streams; a failed
// start or a timeout is reported as a test failure and gives an empty result.
RegToolResult runRegTool(const QStringList& args, const QByteArray& input) {
    QProcess tool;
    tool.start(ZEFRUN_REG_BINARY, args);
    if (!tool.waitForStarted()) {
        ADD_FAILURE() << "zefrun-reg did not start";
        return {};
    }
    tool.write(input);
    // Signals the end of input, which a tool reading standard input waits for.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(60000)) {
        ADD_FAILURE() << "zefrun-reg did not finish: " << args.join(' ').toStdString();
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    RegToolResult result;
    result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    result.out = tool.readAllStandardOutput().toStdString();
    result.err = tool.readAllStandardError().toStdString();
    return result;
}
