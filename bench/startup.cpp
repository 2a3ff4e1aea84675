// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: from the process's start to the splash's and the main window's first paint,
// against a bare Qt window's first paint (floor/bare_window), taken in turn.
//
//     startup [ZEFRUN [RUNS]]     (ZEFRUN: the zefrun beside this directory; RUNS: 8)
//
// On Xvfb with openbox where both are installed (XSession), else on QT_QPA_PLATFORM. Both
// programs note their first paints with ZEFRUN_MARK_FIRST_PAINT; each run's times are
// printed, then the medians and their ratios to the bare window's median. zefrun runs on
// a store of its own, made by a first run that is not counted (as is the bare window's).
#include "ChildProcess.h"
#include "Median.h"
#include "XSession.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
const int kBoundMs = 30000;
// A window manager that has only just named itself may still lose the first window mapped
// on it; the warm-up tries again after this long.
const int kWarmUpBoundMs = 3000;
const int kWarmUpTries = 5;

// Starts the program, reads its marks until every one named has come, ends it (SIGTERM,
// as a desktop session does) and gives each mark's milliseconds after the start.
std::map<std::string, double> firstPaints(const std::string& program, const std::vector<std::string>& names,
                                          int boundMs = kBoundMs) {
    const bench::Pipe out;
    if (out.read() < 0) std::exit(2);
    const Clock::time_point start = Clock::now();
    const pid_t pid = bench::spawn({program}, -1, out.write());
    ::close(out.write());
    std::map<std::string, double> marks;
    std::string pending;
    while (marks.size() < names.size()) {
        pollfd fd{out.read(), POLLIN, 0};
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (waited > boundMs || ::poll(&fd, 1, int(boundMs - waited)) <= 0) break;
        char bytes[4096];
        const ssize_t got = ::read(out.read(), bytes, sizeof bytes);
        if (got <= 0) break;
        pending.append(bytes, size_t(got));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
            char name[64] = {};
            long long ns = 0;
            if (std::sscanf(pending.c_str(), "first paint %63s %lld", name, &ns) != 2) continue;
            const auto at = Clock::time_point(std::chrono::nanoseconds(ns));
            marks[name] = std::chrono::duration<double, std::milli>(at - start).count();
        }
    }
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    ::close(out.read());
    if (marks.size() < names.size() && boundMs == kBoundMs) {
        std::fprintf(stderr, "%s: no first paint within %d ms\n", program.c_str(), boundMs);
        std::exit(1);
    }
    return marks;
}

} // namespace

int main(int argc, char** argv) {
    const std::string zefrun = argc > 1 ? argv[1] : bench::besideSelf("../zefrun");
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    const std::string bare = bench::besideSelf("bare_window");
    bench::XSession display;
    QTemporaryDir store;
    ::setenv("ZEFRUN_REGISTRY", store.filePath("registry.db").toLocal8Bit().constData(), 1);
    ::setenv("ZEFRUN_MARK_FIRST_PAINT", "1", 1);
    std::printf("platform: %s\n", display.platform().c_str());

    for (int tries = 1; firstPaints(bare, {"window"}, kWarmUpBoundMs).empty() && tries < kWarmUpTries;
         ++tries) {
    }
    firstPaints(zefrun, {"splash", "main"});
    std::vector<double> window, splash, main;
    for (int run = 0; run < runs; ++run) {
        const auto bareRun = [&] { window.push_back(firstPaints(bare, {"window"})["window"]); };
        const auto zefrunRun = [&] {
            auto marks = firstPaints(zefrun, {"splash", "main"});
            splash.push_back(marks["splash"]);
            main.push_back(marks["main"]);
        };
        // Each goes first in every other run, so neither always follows the other.
        if (run % 2) {
            zefrunRun();
            bareRun();
        } else {
            bareRun();
            zefrunRun();
        }
        std::printf("run %d: bare window %.1f ms, splash %.1f ms, main window %.1f ms\n", run + 1,
                    window.back(), splash.back(), main.back());
    }
    const double floor = bench::median(window);
    std::printf("median: bare window %.1f ms, splash %.1f ms (%.2fx), main window %.1f ms (%.2fx)\n", floor,
                bench::median(splash), bench::median(splash) / floor, bench::median(main),
                bench::median(main) / floor);
    return 0;
}
