// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <cerrno>
#include <csignal>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Reads what the terminal has; false once the program's side is closed.
bool readSome(int master, std::string& bytes) {
    pollfd ready{master, POLLIN, 0};
    // Waiting at most 10 ms hands control back to the caller's event loop quickly. A timeout or a
    // failed poll counts as still open, so the caller's deadline has to bound the loop.
    if (poll(&ready, 1, 10) <= 0) return true;
    char buffer[4096];
    const ssize_t got = read(master, buffer, sizeof buffer);
    // Linux reports a closed program side as a read error, not as end of file, so every error but
    // an interrupted call ends the reading.
    if (got <= 0) return got < 0 && errno == EINTR;
    bytes.append(buffer, size_t(got));
    return true;
}

} // namespace

TerminalResult runOnTerminal(const std::string& program, const QStringList& args,
                             const TerminalAnswers& answers, int timeoutMs,
                             const std::vector<std::string>& environment) {
    // putenv keeps the pointer it is given and wants it writable, hence a copy that lives until
    // execv.
    std::vector<std::string> variables = environment;
    std::vector<std::string> words{program};
    for (const QString& arg : args)
        words.push_back(arg.toStdString());
    // These pointers lead into words, which must not grow or change from here on.
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int master = -1;
    const pid_t child = forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    if (child == 0) {
        setenv("TERM", "xterm-256color", 1);
        unsetenv("NO_COLOR");
        for (std::string& variable : variables)
            putenv(variable.data());
        execv(program.c_str(), argv.data());
        // _exit skips the exit handlers and buffered output inherited from the test process. A
        // failed execv therefore reads as exit code 127.
        _exit(127);
    }
    TerminalResult result;
    QDeadlineTimer deadline(timeoutMs);
    size_t answered = 0;
    size_t seen = 0; // where the next prompt is looked for
    for (bool open = true; open && !deadline.hasExpired();) {
        QCoreApplication::processEvents();
        open = readSome(master, result.bytes);
        // Searched on every pass, even without new bytes, because one read may bring two prompts
        // and a pass answers only one.
        if (answered < answers.size()) {
            const TerminalAnswer& answer = answers[answered];
            const size_t prompt = result.bytes.find(answer.prompt, seen);
            if (prompt != std::string::npos) {
                // Moving past the match means that a prompt listed twice must also appear twice.
                seen = prompt + answer.prompt.size();
                ++answered;
                if (answer.before) answer.before();
                const std::string& typed = answer.typed;
                if (write(master, typed.data(), typed.size()) != ssize_t(typed.size()))
                    ADD_FAILURE() << "could not type on the terminal";
            }
        }
    }
    if (deadline.hasExpired()) {
        ADD_FAILURE() << "did not finish: " << program;
        // Without the kill, waitpid below could block for as long as the program runs.
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The two ends of a pseudo-terminal share their settings.
    termios settings{};
    result.echoing = tcgetattr(master, &settings) == 0 && (settings.c_lflag & ECHO);
    close(master);
    if (WIFEXITED(status) && !deadline.hasExpired()) result.exitCode = WEXITSTATUS(status);
    return result;
}
