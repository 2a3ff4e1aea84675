// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The output pane's storing floor: what any pane must do with the bytes of a reply. A
// plain reader takes them from a raw-mode ReplyServer, keeps each read in blocks of the
// pane's size, taken from the system as the pane takes its own, and notes the start of
// every line in chunks that grow as the pane's records do.
#include "ReplyServer.h"
#include "platform/widgets/LineStore.h"
#include "platform/widgets/TextMemory.h"

#include <QElapsedTimer>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The seconds from the connect to the last byte kept; -1 when the lines noted are not
// expectedLines.
inline double storingReadSeconds(const std::string& reply, size_t expectedLines) {
    constexpr size_t kBlock = LineStore::kBlockSize;
    constexpr size_t kStarts = 64 * 1024;
    struct Blocks : std::deque<char*> {
        ~Blocks() {
            for (char* block : *this)
                text_memory::release(block, kBlock);
        }
    };
    ReplyServer server(reply, false);
    Blocks blocks;
    std::deque<std::unique_ptr<std::uint64_t[]>> starts;
    size_t lineCount = 0;
    const auto noteStart = [&](std::uint64_t at) {
        if (lineCount % kStarts == 0) starts.emplace_back(new std::uint64_t[kStarts]);
        starts.back()[lineCount++ % kStarts] = at;
    };
    QElapsedTimer clock;
    clock.start();
    const int fd = connectTo(server);
    std::vector<char> buffer(64 * 1024);
    size_t got = 0, used = kBlock;
    noteStart(0);
    for (ssize_t n; got < reply.size() && (n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0;) {
        for (size_t copied = 0; copied < size_t(n);) {
            if (used == kBlock) {
                blocks.push_back(text_memory::allocate(kBlock));
                used = 0;
            }
            const size_t piece = std::min(size_t(n) - copied, kBlock - used);
            std::memcpy(blocks.back() + used, buffer.data() + copied, piece);
            used += piece;
            copied += piece;
        }
        for (const char* at = buffer.data();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(buffer.data() + n - at))));)
            noteStart(got + size_t(++at - buffer.data()));
        got += size_t(n);
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(fd);
    // The last start is the end of the bytes.
    return lineCount == expectedLines + 1 ? seconds : -1;
}

} // namespace bench
