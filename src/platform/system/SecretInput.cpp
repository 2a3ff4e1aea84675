// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/SecretInput.h"

#include "platform/system/Exception.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Closes the descriptor when it goes.
struct Descriptor {
    // Negative when open failed; the destructor then has nothing to close.
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// The longest first line a password file may have, its line end not counted.
constexpr size_t kMostSecretLineBytes = 1024;

// Up to the first line end, at most most bytes of it; false when nothing at all could be
// read, or when the line runs on past most.
bool readLine(int fd, SecretBytes& line, size_t most = std::string::npos) {
    bool any = false;
    char c;
    for (;;) {
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || c == '\n') return any || n > 0;
        if (line.size() == most) return false;
        any = true;
        line.append(c);
    }
}

void dropCarriageReturn(SecretBytes& line) {
    if (line.view().ends_with('\r')) line.truncate(line.size() - 1);
}

void writeAll(int fd, const std::string& text) {
    // write may take only part of the text, so the loop goes on from the first byte not yet
    // written.
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
    }
}

// The terminal's settings while its echo is off: an interrupt puts them back before the
// program ends, or the shell would be left without echo.
int gHiddenTerminal = -1;
termios gSavedTerminal{};

extern "C" void restoreTerminalAndEnd(int signal) {
    if (gHiddenTerminal >= 0) ::tcsetattr(gHiddenTerminal, TCSAFLUSH, &gSavedTerminal);
    // With the default action back, the signal raised again acts as it would have without this
    // handler: the parent sees a death by signal, not a normal exit, and SIGTSTP stops the
    // process.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Echo off for its lifetime, restored also when an interrupt ends the program.
class HiddenInput {
public:
    HiddenInput(int fd, const termios& saved) {
        // The order matters: the handler reads both globals, so they are set before it is
        // installed, and it is installed before echo goes off, so no signal in kSignals finds echo
        // off without a handler to restore it.
        gSavedTerminal = saved;
        gHiddenTerminal = fd;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            previous_[i] = std::signal(kSignals[i], restoreTerminalAndEnd);
        termios hidden = saved;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // The Enter that ends the line is still echoed, so later output starts on a fresh line.
        hidden.c_lflag |= ECHONL;
        ::tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    ~HiddenInput() {
        ::tcsetattr(gHiddenTerminal, TCSAFLUSH, &gSavedTerminal);
        // From here on the handler leaves the terminal alone; the earlier signal handlers come
        // back only after echo does.
        gHiddenTerminal = -1;
        for (size_t i = 0; i < std::size(kSignals); ++i)
            std::signal(kSignals[i], previous_[i]);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};
    void (*previous_[std::size(kSignals)])(int);
};

} // namespace

std::optional<SecretBytes> ReadFromTerminal(const std::string& prompt, bool hidden) {
    const Descriptor tty{::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)};
    if (tty.fd < 0) return std::nullopt;
    termios saved{};
    std::optional<HiddenInput> echoOff;
    if (hidden && ::tcgetattr(tty.fd, &saved) == 0) echoOff.emplace(tty.fd, saved);
    writeAll(tty.fd, prompt);
    SecretBytes line;
    const bool read = readLine(tty.fd, line);
    echoOff.reset();
    if (!read) return std::nullopt;
    dropCarriageReturn(line);
    return line;
}

SecretBytes ReadOwnerOnlyFirstLine(const std::string& path) {
    // Not blocking: a FIFO would otherwise wait here for a writer that may never come.
    const Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0) throw Exception("cannot read " + path + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) throw Exception("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw Exception(path + " is not a regular file");
    if (info.st_uid != ::geteuid())
        throw Exception(path + " belongs to another user; a password file must be the reader's own");
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(info.st_mode & 07777));
        throw Exception(path + " may be read or changed by others than its owner (mode " + mode +
                        "); make it the owner's alone: chmod 600 " + path);
    }
    SecretBytes line;
    // Nothing read at all is the empty line below; a line that runs on is refused here.
    if (!readLine(file.fd, line, kMostSecretLineBytes) && !line.isEmpty())
        throw Exception(path + ": its first line is longer than " + std::to_string(kMostSecretLineBytes) +
                        " bytes, more than any password");
    dropCarriageReturn(line);
    if (line.isEmpty()) throw Exception(path + " holds no password on its first line");
    return line;
}
