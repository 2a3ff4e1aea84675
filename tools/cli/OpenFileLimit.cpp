// SPDX-License-Identifier: GPL-3.0-or-later
#include "OpenFileLimit.h"

#include "CliOutput.h"

#include <QDir>
#include <algorithm>
#include <sys/resource.h>

namespace {

// What one site at once takes: its socket, its thread's event-loop wake-up, and room for
// a host lookup and a TLS library's files.
constexpr rlim_t kFilesPerJob = 4;
// Left for the rest: the store and its journal, standard streams, the signal pipe.
constexpr rlim_t kSpareFiles = 16;

rlim_t openFiles() {
    // Each entry but the one the listing itself opens.
    const auto entries =
        QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    return rlim_t(std::max<qsizetype>(0, entries.size() - 1));
}

} // namespace

int JobsWithinOpenFileLimit(int jobs) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return jobs;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    if (limit.rlim_cur == RLIM_INFINITY) return jobs;
    const rlim_t used = openFiles() + kSpareFiles;
    const rlim_t room = limit.rlim_cur > used ? (limit.rlim_cur - used) / kFilesPerJob : 0;
    if (rlim_t(jobs) <= room) return jobs;
    const int allowed = int(std::max<rlim_t>(1, room));
    PrintErrorLine("--jobs " + std::to_string(jobs) + " is more than the open-files limit of " +
                   std::to_string(limit.rlim_cur) + " allows: " + std::to_string(allowed) + " sites at once");
    return allowed;
}
