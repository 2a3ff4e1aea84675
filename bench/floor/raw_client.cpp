// SPDX-License-Identifier: GPL-3.0-or-later
// The client side of the round trip's floor: logs in, sends one command N times reading
// each reply to its final line, logs off, and prints the time per command as
// ftp_roundtrip does. Blocking socket calls and one buffer, nothing else linked: one
// write and, as a rule, one read a command.
//
//     raw_client HOST PORT USER PASSWORD COMMAND N
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

struct Reader {
    int fd;
    char buffer[65536];
    size_t start = 0, end = 0;

    // The next line, without its line end; false when the connection ended.
    bool line(std::string& text) {
        for (;;) {
            if (const void* lf = std::memchr(buffer + start, '\n', end - start)) {
                const size_t stop = size_t(static_cast<const char*>(lf) - buffer);
                text.assign(buffer + start, stop - start);
                start = stop + 1;
                return true;
            }
            if (start > 0) {
                std::memmove(buffer, buffer + start, end - start);
                end -= start;
                start = 0;
            }
            if (end == sizeof buffer) return false;
            const ssize_t got = ::read(fd, buffer + end, sizeof buffer - end);
            if (got <= 0) return false;
            end += size_t(got);
        }
    }

    // Reads one reply: a line beginning with a blank or with "-" fourth goes on.
    int reply() {
        std::string first, text;
        if (!line(first)) return -1;
        for (text = first; (!text.empty() && text[0] == ' ') || (text.size() > 3 && text[3] == '-');)
            if (!line(text)) return -1;
        return std::atoi(first.c_str());
    }
};

bool sendLine(int fd, const std::string& line) {
    return ::write(fd, line.data(), line.size()) == ssize_t(line.size());
}

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s HOST PORT USER PASSWORD COMMAND N\n", argv[0]);
        return 2;
    }
    const long count = std::strtol(argv[6], nullptr, 10);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(std::atoi(argv[2])));
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0 || ::inet_pton(AF_INET, argv[1], &address.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("raw_client");
        return 1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    static Reader reader{fd, {}};
    const std::string command = std::string(argv[5]) + "\r\n";
    bool ok = reader.reply() > 0 && sendLine(fd, std::string("USER ") + argv[3] + "\r\n");
    const int user = ok ? reader.reply() : -1;
    if (user == 331) ok = sendLine(fd, std::string("PASS ") + argv[4] + "\r\n") && reader.reply() > 0;
    const double start = now();
    for (long i = 0; ok && i < count; ++i)
        ok = sendLine(fd, command) && reader.reply() > 0;
    const double elapsed = now() - start;
    if (!ok || user < 0) {
        std::fprintf(stderr, "raw_client: the connection ended early\n");
        return 1;
    }
    sendLine(fd, "QUIT\r\n");
    reader.reply();
    ::close(fd);
    std::printf("raw_client: %ld x %s: %.1f us per command (%.3f s)\n", count, argv[5],
                elapsed / double(count) * 1e6, elapsed);
    return 0;
}
