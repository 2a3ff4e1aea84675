// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The reply the output pane's benchmarks feed it: a glftpd-like SITE USERS listing.
#include <cstdio>
#include <string>

namespace bench {

constexpr int kLineBytes = 60; // each body line, without its CR LF

// lines-1 "200-" lines of kLineBytes characters, then the last line, each with CR LF.
// Body line i names "user<i>", so a user's number is found on exactly one line.
inline std::string siteReply(int lines) {
    std::string reply;
    reply.reserve(size_t(lines) * (kLineBytes + 2));
    char line[128];
    for (int i = 0; i < lines - 1; ++i) {
        std::snprintf(line, sizeof line, "200-| user%-8d | siteops  | %9d MB | Up: %5.1f GB | ", i,
                      i * 7 % 999999, (i % 1000) / 10.0);
        reply.append(line, kLineBytes);
        reply += "\r\n";
    }
    reply += "200 Command Successful.\r\n";
    return reply;
}

} // namespace bench
