// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The local server that the output pane's benchmarks and their storing floor read the same
// prebuilt reply from: on 127.0.0.1, in a thread of the benchmark's own, as a separate
// process would be.
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

inline void sendAll(int fd, const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += size_t(n);
    }
}

// Serves one connection. In FTP mode it greets, takes USER and PASS, answers each SITE
// command with the prebuilt reply and QUIT with 221; in raw mode it sends the reply at
// once and closes.
class ReplyServer {
public:
    ReplyServer(const std::string& reply, bool ftp) : reply_(reply), ftp_(ftp) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at);
        ::listen(listener_, 1);
        socklen_t size = sizeof at;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
        port_ = ntohs(at.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // A server never connected to stops waiting for its connection.
    ~ReplyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    ReplyServer(const ReplyServer&) = delete;
    ReplyServer& operator=(const ReplyServer&) = delete;
    int port() const { return port_; }
    // When the last SITE command came, in the steady clock's nanoseconds; 0 before any.
    long long siteAtNs() const { return siteAtNs_; }

private:
    void serve() {
        const int peer = ::accept(listener_, nullptr, nullptr);
        if (peer < 0) return;
        if (!ftp_) {
            sendAll(peer, reply_);
        } else {
            sendAll(peer, "220 bench ready\r\n");
            std::string pending;
            char buffer[4096];
            for (bool open = true; open;) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                pending.append(buffer, size_t(n));
                for (size_t lf; open && (lf = pending.find('\n')) != std::string::npos;
                     pending.erase(0, lf + 1))
                    open = answer(peer, pending.substr(0, lf));
            }
        }
        ::shutdown(peer, SHUT_RDWR);
        ::close(peer);
    }

    bool answer(int peer, const std::string& command) {
        if (command.rfind("USER", 0) == 0)
            sendAll(peer, "331 Password required.\r\n");
        else if (command.rfind("PASS", 0) == 0)
            sendAll(peer, "230 User logged in.\r\n");
        else if (command.rfind("SITE", 0) == 0) {
            siteAtNs_ = std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
            sendAll(peer, reply_);
        } else if (command.rfind("QUIT", 0) == 0) {
            sendAll(peer, "221 Goodbye.\r\n");
            return false;
        } else
            sendAll(peer, "200 OK.\r\n");
        return true;
    }

    std::string reply_;
    bool ftp_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<long long> siteAtNs_ = 0;
    std::thread thread_;
};

// Connects a plain reader to a raw-mode server.
inline int connectTo(const ReplyServer& server) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(uint16_t(server.port()));
    ::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    return fd;
}

} // namespace bench
