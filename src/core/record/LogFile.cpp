// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/record/LogFile.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string reasonOf(int error) {
    return std::strerror(error);
}

// Each missing folder on the way is made readable by its owner only.
bool makeFolders(const QString& folder) {
    const QString absolute = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString path;
    for (const QString& part : absolute.split('/', Qt::SkipEmptyParts)) {
        path += '/' + part;
        const QByteArray local = QFile::encodeName(path);
        if (::mkdir(local.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

class FileLock {
public:
    explicit FileLock(int fd) : fd_(fd) {
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FileLock() { ::flock(fd_, LOCK_UN); }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// Cuts a torn last line away: what follows the last line feed. Under the lock, so no
// other writer is in the middle of a write meanwhile.
void cutTornLine(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return;
    constexpr off_t kStep = 4096;
    char buffer[kStep];
    for (off_t end = st.st_size; end > 0;) {
        const off_t from = end > kStep ? end - kStep : 0;
        const ssize_t got = ::pread(fd, buffer, size_t(end - from), from);
        if (got <= 0) return;
        for (ssize_t i = got - 1; i >= 0; --i) {
            if (buffer[i] != '\n') continue;
            const off_t keep = from + i + 1;
            if (keep != st.st_size) (void)!::ftruncate(fd, keep);
            return;
        }
        end = from;
    }
    (void)!::ftruncate(fd, 0);
}

} // namespace

LogFile::~LogFile() {
    close();
}

std::string LogFile::open(const QString& path) {
    close();
    if (!makeFolders(QFileInfo(path).absolutePath())) return reasonOf(errno);
    const QByteArray local = QFile::encodeName(path);
    const int fd = ::open(local.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return reasonOf(errno);
    {
        FileLock lock(fd);
        cutTornLine(fd);
    }
    fd_ = fd;
    path_ = path;
    return {};
}

void LogFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    path_.clear();
}

std::string LogFile::append(std::string_view lines) {
    if (fd_ < 0 || lines.empty()) return {};
    FileLock lock(fd_);
    while (!lines.empty()) {
        const ssize_t n = ::write(fd_, lines.data(), lines.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // A write that stopped part way leaves no torn line for the next to go on.
            cutTornLine(fd_);
            return reasonOf(error);
        }
        lines.remove_prefix(size_t(n));
    }
    return {};
}
