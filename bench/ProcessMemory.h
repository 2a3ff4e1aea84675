// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A process's memory as the kernel tells it in /proc: the benchmark's own ("self") or a
// program's it started (its pid).
#include <fstream>
#include <string>

namespace bench {

// A field of /proc/PROCESS/status, in kB ("VmRSS:", the resident size; "VmHWM:", its peak).
inline long statusKb(const std::string& process, const char* field) {
    std::ifstream status("/proc/" + process + "/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == field) {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Sets the peak resident size back to the resident size now.
inline void resetPeakMemory(const std::string& process) {
    std::ofstream("/proc/" + process + "/clear_refs") << "5";
}

} // namespace bench
