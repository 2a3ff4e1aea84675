// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One day's log file of one site, opened for appending. Every write hands the kernel
// whole lines at once, under an advisory lock, so the window and zefrun-cli logging the
// same site append side by side without mixing their lines. A write that a kill cut
// short leaves at most the last line torn; the next open cuts that torn line away.
#include <QString>
#include <string>
#include <string_view>

class LogFile {
public:
    LogFile() = default;
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // Creates the folders up to path's (mode 0700) and the file (0600) when missing.
    // Returns the reason when it cannot be opened; empty on success.
    std::string open(const QString& path);
    bool isOpen() const { return fd_ >= 0; }
    const QString& path() const { return path_; }
    void close();
    // lines: whole lines, each ending in a line feed. Returns the reason of a failed or
    // short write (a full disk); empty on success.
    std::string append(std::string_view lines);

private:
    int fd_ = -1;
    QString path_;
};
