// SPDX-License-Identifier: GPL-3.0-or-later
// None of the three programs leaves a core file, which would hold the passwords it
// deciphered: each is started with core files allowed (no size limit) in a folder of its
// own, seen to be marked not dumpable, and ended with SIGABRT. A plain program started the
// same way shows that the check would see a dumpable one.
#include "TempStore.h"
#include "WaitUntil.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int kBoundMs = 30000;

// The kernel hands the files of /proc/PID to root while the process is not dumpable; a
// dumpable one owns them. So the child runs as a user other than root: as nobody when
// the test runs as root.
uid_t childUser() {
    return ::getuid() == 0 ? 65534 : ::getuid();
}

// What pid runs: the first word of its command line, which anyone may read.
std::string program(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    std::string first;
    std::getline(in, first, '\0');
    return first;
}

bool dumpable(pid_t pid) {
    struct stat info {};
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    return ::stat(status.c_str(), &info) == 0 && info.st_uid == childUser();
}

// The most a core file of pid may hold (its soft limit), as anyone may read it: "0",
// "unlimited", a number; empty when it cannot be read.
std::string coreLimit(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/limits");
    const std::string label = "Max core file size";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(label, 0) != 0) continue;
        std::istringstream fields(line.substr(label.size()));
        std::string soft;
        fields >> soft;
        return soft;
    }
    return {};
}

// Folders of the test that the child writes to, given to the child's user.
void handOver(const QString& path) {
    if (::getuid() == 0) {
        EXPECT_EQ(::chown(path.toLocal8Bit().constData(), childUser(), childUser()), 0);
    }
}

// A child waiting on a standard input that stays open, in dir, as childUser(), with RLIMIT_CORE
// unlimited.
class Child {
public:
    Child(const QStringList& command, const QString& dir, const QString& home) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_RUNTIME_DIR", home);
        // Everything the child needs is made before fork: after it, only system calls.
        std::vector<std::string> args, vars;
        for (const QString& arg : command)
            args.push_back(arg.toStdString());
        for (const QString& var : env.toStringList())
            vars.push_back(var.toStdString());
        std::vector<char*> argv, envp;
        for (auto& arg : args)
            argv.push_back(arg.data());
        for (auto& var : vars)
            envp.push_back(var.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        const std::string folder = dir.toStdString();
        const uid_t user = childUser();
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            const int null = ::open("/dev/null", O_WRONLY);
            // The raw calls change this thread alone, the only one a forked child has.
            const bool asUser = user == ::getuid() || (::syscall(SYS_setgroups, 0, nullptr) == 0 &&
                                                       ::syscall(SYS_setresgid, user, user, user) == 0 &&
                                                       ::syscall(SYS_setresuid, user, user, user) == 0);
            if (!asUser || ::setrlimit(RLIMIT_CORE, &unlimited) != 0 || ::chdir(folder.c_str()) != 0 ||
                ::dup2(input[0], 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0)
                ::_exit(127);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(input[0]);
        input_ = input[1];
    }
    ~Child() {
        if (input_ >= 0) ::close(input_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }
    // The wait status after SIGABRT.
    int abort() {
        int status = 0;
        ::kill(pid_, SIGABRT);
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    bool reaped_ = false;
};

std::string corePattern() {
    std::ifstream in("/proc/sys/kernel/core_pattern");
    std::string pattern;
    std::getline(in, pattern);
    return pattern;
}

TEST(CoreDump, NoProgramLeavesACoreFileAfterSigabrt) {
    TempStore store;
    QTemporaryDir home;
    handOver(store.dir());
    handOver(home.path());
    struct Case {
        const char* name;
        QStringList command;
    } const cases[] = {
        {"zefrun", {ZEFRUN_BINARY}},
        {"zefrun-reg", {ZEFRUN_REG_BINARY, "import", "-"}},
        {"zefrun-cli", {ZEFRUN_CLI_BINARY, "run", "site", "-"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        handOver(dir.path());
        Child child(c.command, dir.path(), home.path());
        ASSERT_GT(child.pid(), 0);
        // Marked at the start of main, after the program has replaced the test's copy.
        EXPECT_TRUE(waitUntil(
            [&] { return program(child.pid()) == c.command[0].toStdString() && !dumpable(child.pid()); },
            kBoundMs));
        // No room for a core either, for systems that dump processes not dumpable.
        EXPECT_TRUE(waitUntil([&] { return coreLimit(child.pid()) == "0"; }, kBoundMs))
            << coreLimit(child.pid());
        const int status = child.abort();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "status " << status;
        EXPECT_FALSE(WCOREDUMP(status));
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }

    // The same check on a program that does not mark itself.
    QTemporaryDir dir;
    handOver(dir.path());
    Child plain({"/bin/sleep", "600"}, dir.path(), home.path());
    ASSERT_GT(plain.pid(), 0);
    EXPECT_TRUE(
        waitUntil([&] { return program(plain.pid()) == "/bin/sleep" && dumpable(plain.pid()); }, kBoundMs));
    EXPECT_EQ(coreLimit(plain.pid()), "unlimited");
    const int status = plain.abort();
    // Where the system writes cores into the working folder, sleep's is there.
    const std::string pattern = corePattern();
    if (!pattern.empty() && pattern.find_first_of("|/") == std::string::npos) {
        EXPECT_TRUE(WCOREDUMP(status));
        EXPECT_FALSE(QDir(dir.path()).isEmpty(QDir::Files));
    }
}

} // namespace
