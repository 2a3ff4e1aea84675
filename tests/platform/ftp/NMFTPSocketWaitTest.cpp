// SPDX-License-Identifier: GPL-3.0-or-later
// TNMFTP's SocketWaitMs: a reply not there yet is first awaited on the socket alone. A
// reply that comes meanwhile is taken at once, a server that needs the client's own event
// loop still gets it once the wait is over, and the reply limit bounds the wait.
#include "RecordingClient.h"

#include <QEventLoop>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// The scripted server in a thread of its own, which answers while the client's sleeps.
class ServerThread {
public:
    ServerThread() {
        thread_ = std::thread([this] {
            // The loop first: it gives the thread the event dispatcher the server's
            // sockets need.
            QEventLoop loop;
            ScriptedFtpServer server;
            {
                const std::lock_guard lock(mutex_);
                port_ = server.port();
                loop_ = &loop;
            }
            ready_.notify_all();
            loop.exec();
        });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return loop_ != nullptr; });
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
        thread_.join();
    }
    ServerThread(const ServerThread&) = delete;
    ServerThread& operator=(const ServerThread&) = delete;

    int port() const { return port_; }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    int port_ = 0;
    QEventLoop* loop_ = nullptr;
    std::thread thread_;
};

struct SocketWaitCase {
    const char* name;
    bool serverInItsOwnThread;
    int socketWaitMs;
    int replyTimeOut;
    const char* command;
    const char* failure; // "" when every command gets its reply
};

// The socket waits are far longer than the reply limits where the reply must end them,
// so a wait that slept on regardless would fail the command with the limit's message.
const SocketWaitCase kCases[] = {
    {"AReplyThatComesMeanwhileEndsTheSocketWait", true, 60000, 5000, "SITE WHO", ""},
    {"AServerOnTheClientsOwnLoopIsAnsweredOnceTheWaitIsOver", false, 200, 10000, "SITE WHO", ""},
    {"TheReplyLimitBoundsTheSocketWait", false, 60000, 300, "SITE HANG",
     "No reply to SITE HANG within 300 ms"},
};

class NMFTPSocketWait : public ::testing::TestWithParam<SocketWaitCase> {};

TEST_P(NMFTPSocketWait, EachCommandGetsItsOwnReply) {
    const SocketWaitCase& c = GetParam();
    RecordingClient client;
    std::optional<ServerThread> own;
    if (c.serverInItsOwnThread) {
        own.emplace();
        client.ftp->Port = own->port();
    }
    client.server.on("SITE HANG", {""});
    client.ftp->SocketWaitMs = c.socketWaitMs;
    client.ftp->ReplyTimeOut = c.replyTimeOut;
    ASSERT_EQ(RecordingClient::failureOf([&] { client.ftp->Connect(); }), "");
    ASSERT_TRUE(client.ftp->Connected());
    if (*c.failure) {
        EXPECT_EQ(RecordingClient::failureOf([&] { client.ftp->DoCommand(c.command); }), c.failure);
        EXPECT_FALSE(client.ftp->Connected());
        return;
    }
    for (int i = 0; i < 3; ++i) {
        client.statuses.clear();
        ASSERT_EQ(RecordingClient::failureOf([&] { client.ftp->DoCommand(c.command); }), "") << i;
        EXPECT_EQ(client.ftp->ReplyNumber(), 200);
        EXPECT_EQ(client.statuses, (Lines{c.command, std::string("200- ") + c.command + "\r\n", "200-\r\n",
                                          "200 Command Successful.\r\n"}))
            << i;
    }
    EXPECT_EQ(RecordingClient::failureOf([&] { client.ftp->Disconnect(); }), "");
    EXPECT_FALSE(client.ftp->Connected());
}

INSTANTIATE_TEST_SUITE_P(Cases, NMFTPSocketWait, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
