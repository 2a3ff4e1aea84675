// SPDX-License-Identifier: GPL-3.0-or-later
// The server side of the round trip's floor: a glftpd-like control connection served
// straight from the socket API, nothing else linked, so the clients compared against it
// pay for nothing but their own work. Listens on 127.0.0.1, prints "PORT <n>" once it
// accepts, and serves one connection after another until it is killed.
//
// Every SITE command gets BODY (default 5) "200- WORD line k" lines, a bare "200-" and
// "200 Command Successful.", as bench/site_server.py answers; USER 331, PASS 230, NOOP
// 200, QUIT 221 and the close, anything else 500. Each reply goes out in one write.
//
//     loopback_server [BODY]
#include <arpa/inet.h>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool startsWith(const std::string& line, const char* word) {
    const size_t n = std::strlen(word);
    return line.size() >= n && ::strncasecmp(line.c_str(), word, n) == 0 &&
           (line.size() == n || line[n] == ' ');
}

// The reply to one command line; false once the connection is to close after it.
bool answer(const std::string& line, int body, std::string& reply) {
    reply.clear();
    if (startsWith(line, "SITE")) {
        std::string word = line.size() > 5 ? line.substr(5, line.find(' ', 5) - 5) : "";
        for (char& c : word)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        for (int k = 1; k <= body; ++k)
            reply += "200- " + word + " line " + std::to_string(k) + "\r\n";
        reply += "200-\r\n200 Command Successful.\r\n";
    } else if (startsWith(line, "USER")) {
        reply = "331 Password required.\r\n";
    } else if (startsWith(line, "PASS")) {
        reply = "230 User logged in.\r\n";
    } else if (startsWith(line, "NOOP")) {
        reply = "200 NOOP command successful.\r\n";
    } else if (startsWith(line, "QUIT")) {
        reply = "221 Goodbye.\r\n";
        return false;
    } else {
        reply = "500 Command not understood.\r\n";
    }
    return true;
}

void serve(int fd, int body) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (!writeAll(fd, "220 loopback (glFTPd 2.x Linux+TLS) ready.\r\n")) return;
    std::string pending, reply;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) return;
        pending.append(buffer, size_t(got));
        size_t start = 0;
        for (size_t lf; (lf = pending.find('\n', start)) != std::string::npos; start = lf + 1) {
            std::string line = pending.substr(start, lf - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            const bool goOn = answer(line, body, reply);
            if (!writeAll(fd, reply) || !goOn) return;
        }
        pending.erase(0, start);
    }
}

} // namespace

int main(int argc, char** argv) {
    const int body = argc > 1 ? std::atoi(argv[1]) : 5;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("loopback_server");
        return 1;
    }
    std::printf("PORT %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        serve(fd, body);
        ::close(fd);
    }
}
