// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The programs a benchmark starts: found beside it, given the standard streams it asks
// for, and ended with the benchmark, however the benchmark ends.
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

namespace bench {

// A path relative to the directory of the running benchmark.
inline std::string besideSelf(const std::string& relative) {
    char self[4096] = {};
    const ssize_t got = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string path = got > 0 ? std::string(self, size_t(got)) : std::string("./");
    return path.substr(0, path.rfind('/') + 1) + relative;
}

// A pipe whose ends no child keeps but the one each is handed to.
struct Pipe {
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
    }
    int read() const { return fds[0]; }
    int write() const { return fds[1]; }
    int fds[2];
};

// Starts args[0] (looked up on PATH) with args; stdinFrom and stderrTo, unless -1, become
// its standard input and standard error. The pid, or -1.
inline pid_t spawn(std::vector<std::string> args, int stdinFrom = -1, int stderrTo = -1) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (stdinFrom >= 0) ::dup2(stdinFrom, STDIN_FILENO);
    if (stderrTo >= 0) ::dup2(stderrTo, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

} // namespace bench
