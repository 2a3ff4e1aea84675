// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program's command line: run as a process where no display exists, so an
// answer that built the application object or opened the store would show.
#include "ProgramRun.h"
#include "VirtualDisplay.h"
#include "core/Version.h"

#include <QDir>
#include <QFileInfo>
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

namespace {

// What a run that is refused must show: exit code 2, the usage and why on standard
// error, nothing on standard output, and no store.
void expectRefused(const ProgramResult& run, const QStringList& args, const QTemporaryDir& home,
                   const std::string& why) {
    const std::string shown = args.join(' ').toStdString();
    EXPECT_EQ(run.exitCode, 2) << shown << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("Usage: zefrun [--help | --version | --site NAME] [Qt options]"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(why), std::string::npos) << shown << ": " << run.err;
    EXPECT_FALSE(QFileInfo::exists(home.filePath("registry.db"))) << shown << " opened the store";
}

} // namespace

TEST(CommandLine, RefusesWhatNeedsNoDisplayToJudgeBeforeAnyDisplay) {
    const struct {
        QStringList args;
        const char* why;
    } cases[] = {
        {{""}, "unexpected argument ''"},
        {{"--version", "--help"}, "takes no other option"},
        {{"--help", "x"}, "unexpected argument 'x'"},
        {{"--site"}, "--site needs the name"},
        {{"--site", "a", "--site", "b"}, "--site is given twice"},
        {{"--help", "--site", "a"}, "takes no other option"},
        {{"mysite"}, "unexpected argument 'mysite'"},
        {{"--site", "a", "stray"}, "unexpected argument 'stray'"},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        expectRefused(runWithoutDisplay(ZEFRUN_BINARY, c.args, home), c.args, home, c.why);
        EXPECT_TRUE(QDir(home.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

// Qt takes its own options, whatever they are, and the program judges only what it leaves.
TEST(CommandLine, RefusesWhatQtLeavesOfTheArgumentsOnADisplay) {
    VirtualDisplay x11;
    if (x11.name().isEmpty()) GTEST_SKIP() << "no Xvfb";
    const struct {
        QStringList args;
        const char* why;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-h"}, "unknown option '-h'"},
        {{"--VERSION"}, "unknown option '--VERSION'"},
        {{"-style"}, "unknown option '-style'"}, // without its value Qt leaves it
        {{"-style", "Fusion", "--bogus"}, "unknown option '--bogus'"},
        {{"-qwindowtitle", "T", "-reverse", "stray"}, "unexpected argument 'stray'"},
        {{"--style=Fusion", "-nograb", "--site", "a", "-x"}, "unknown option '-x'"},
    };
    for (const auto& c : cases) {
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", x11.name());
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("ZEFRUN_REGISTRY", home.filePath("registry.db"));
        const ProgramResult run = runProgram(ZEFRUN_BINARY, c.args, {}, 60000, env);
        expectRefused(run, c.args, home, c.why);
        // Qt took its options and their values: the refusal names none of them.
        for (const char* taken : {"'Fusion'", "'-reverse'", "'-nograb'", "'-qwindowtitle'", "'T'"})
            EXPECT_EQ(run.err.find(taken), std::string::npos) << run.err;
    }
}
