// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program's command line: run as a process where no display exists, so an
// answer that built the application object or opened the store would show.
#include "ProgramRun.h"
#include "core/Version.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

// A fresh home with no display: an X11 platform that would have to connect, and a store
// path that must stay absent.
ProgramResult runWithoutDisplay(const QString& program, const QStringList& args, const QTemporaryDir& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"})
        env.remove(name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    env.insert("ZEFRUN_REGISTRY", home.filePath("registry.db"));
    return runProgram(program, args, {}, 60000, env);
}

} // namespace

TEST(CommandLine, AnswersVersionAndHelpOnStandardOutputWithoutWindowOrStore) {
    struct Case {
        const char* program;
        QStringList args;
        QString firstLine;
    } cases[] = {
        {ZEFRUN_BINARY, {"--version"}, QString("zefrun ") + kProgramVersion},
        {ZEFRUN_BINARY, {"--help"}, "Usage: zefrun [--help | --version | --site NAME] [Qt options]"},
        // Qt's options beside them are Qt's, and need no display either.
        {ZEFRUN_BINARY, {"-style", "Fusion", "--version"}, QString("zefrun ") + kProgramVersion},
        {ZEFRUN_BINARY,
         {"--help", "-reverse"},
         "Usage: zefrun [--help | --version | --site NAME] [Qt options]"},
        {ZEFRUN_REG_BINARY, {"--version"}, QString("zefrun-reg ") + kProgramVersion},
        {ZEFRUN_CLI_BINARY, {"--version"}, QString("zefrun-cli ") + kProgramVersion},
        {ZEFRUN_CLI_BINARY, {"--help"}, "usage:"},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        const ProgramResult run = runWithoutDisplay(c.program, c.args, home);
        EXPECT_EQ(run.exitCode, 0) << c.program << " " << c.args.join(' ').toStdString() << ": " << run.err;
        EXPECT_EQ(QString::fromStdString(run.out).section('\n', 0, 0), c.firstLine);
        EXPECT_TRUE(run.err.empty()) << run.err;
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << c.args.join(' ').toStdString() << " left files in the home";
    }
}

TEST(CommandLine, RefusesAnyOtherArgumentWithUsageOnStandardError) {
    const QStringList cases[] = {
        {"--bogus"},   {"-h"},     {""},       {"--version", "--help"},        {"--help", "x"},
        {"--VERSION"}, {"--site"}, {"-style"}, {"--site", "a", "--site", "b"}, {"--help", "--site", "a"},
        {"mysite"},
    };
    for (const auto& args : cases) {
        QTemporaryDir home;
        const ProgramResult run = runWithoutDisplay(ZEFRUN_BINARY, args, home);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("Usage: zefrun [--help | --version | --site NAME] [Qt options]"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}
