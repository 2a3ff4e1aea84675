// SPDX-License-Identifier: GPL-3.0-or-later
// Output pane in the real window, run as an operator runs it: the built zefrun in its own
// process on a display of its own (XSession: Xvfb with openbox), on a store of its own
// with a site saved by zefrun-cli at a local server (ReplyServer); LOGiN clicked and the
// SITE command typed into the manual command line with xdotool (XTEST: the keys come as
// a user's do), the window then left idle for 4 s, then Enter. The window notes its
// pane's paints and the keys it is handed (ZEFRUN_MARK_PANE, PaneMark.h). Measured: from
// the Enter to the paint that shows the reply's last line; the longest gap between the
// pane's paints from the Enter on and the longest wait of a key typed every 20 ms while
// the reply streams; the window's resident memory above its idle size against the bytes
// of the lines the pane keeps. Against the storing floor (StoringFloor.h) on the same
// bytes after the same idle; the two take turns, each run is printed, then the medians.
//
//     typed_reply [RUNS [LINES...]]     (RUNS: 8; LINES: 1000000 4000000)
//
// zefrun and zefrun-cli are the ones of the build this benchmark belongs to.
#include "ChildProcess.h"
#include "Median.h"
#include "ProcessMemory.h"
#include "SiteReply.h"
#include "StoringFloor.h"
#include "XSession.h"
#include "core/sites/StatusLine.h"
#include "platform/widgets/Memo.h"

#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const int kIdleMs = 4000;
const long long kKeyProbeNs = 20'000'000;
const long long kBoundNs = 60'000'000'000; // for any one wait: a run that passes it fails
const char* const kLastLine = "200 Command Successful.";
// Where LOGiN and the manual command line are in the main window at its design size.
const char* const kLoginButton = "384 206";
const char* const kCommandLine = "380 68";

long long nowNs() {
    return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What xdotool printed for args, for the steps before the measure.
std::string xdotool(const std::string& args) {
    std::string out;
    if (FILE* run = ::popen(("xdotool " + args + " 2>/dev/null").c_str(), "r")) {
        char bytes[256];
        for (size_t n; (n = std::fread(bytes, 1, sizeof bytes, run)) > 0;)
            out.append(bytes, n);
        ::pclose(run);
    }
    return out;
}

// Keys typed by one xdotool that reads its commands from a pipe: each key goes out as it
// is written, without the start of a program.
class Typist {
public:
    Typist() {
        const bench::Pipe commands;
        pid_ = bench::spawn({"xdotool", "-"}, commands.read());
        ::close(commands.read());
        fd_ = commands.write();
    }
    ~Typist() {
        ::close(fd_);
        ::waitpid(pid_, nullptr, 0);
    }
    Typist(const Typist&) = delete;
    Typist& operator=(const Typist&) = delete;

    // When the key was handed to xdotool.
    long long key(const char* name) {
        const std::string command = std::string("key --delay 0 ") + name + "\n";
        const long long at = nowNs();
        if (::write(fd_, command.data(), command.size()) != ssize_t(command.size())) return -1;
        return at;
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

// The marks the window writes on its standard error (FirstPaintMark.h, PaneMark.h).
class WindowMarks {
public:
    struct Paint {
        long long ns;
        int lines;
        std::string last;
    };

    explicit WindowMarks(int fd) : fd_(fd) {}
    ~WindowMarks() { ::close(fd_); }
    WindowMarks(const WindowMarks&) = delete;
    WindowMarks& operator=(const WindowMarks&) = delete;

    // Takes in the marks until done holds (when given) or deadlineNs has come; false once
    // the window has closed its standard error.
    bool readUntil(long long deadlineNs, const std::function<bool()>& done = {}) {
        while (!(done && done())) {
            const long long left = deadlineNs - nowNs();
            if (left <= 0) return true;
            pollfd fd{fd_, POLLIN, 0};
            if (::poll(&fd, 1, int((left + 999'999) / 1'000'000)) <= 0) continue;
            char bytes[4096];
            const ssize_t got = ::read(fd_, bytes, sizeof bytes);
            if (got <= 0) return false;
            pending_.append(bytes, size_t(got));
            for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
                take(pending_.substr(0, end));
        }
        return true;
    }

    std::vector<Paint> paints;
    std::vector<long long> keys;
    bool mainPainted = false;

private:
    void take(const std::string& mark) {
        long long ns = 0;
        int lines = 0, textAt = 0;
        if (std::sscanf(mark.c_str(), "pane paint %lld %d %n", &ns, &lines, &textAt) == 2)
            paints.push_back({ns, lines, mark.substr(size_t(textAt))});
        else if (std::sscanf(mark.c_str(), "pane key %lld", &ns) == 1)
            keys.push_back(ns);
        else if (mark.rfind("first paint main ", 0) == 0)
            mainPainted = true;
    }

    int fd_;
    std::string pending_;
};

// The megabytes of the reply's last count lines, each as the pane keeps it: trimmed as
// the status handler trims it.
double keptMb(const std::string& reply, size_t count) {
    std::vector<std::string_view> lines;
    for (size_t at = 0, end; (end = reply.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.emplace_back(reply.data() + at, end - at);
    double kept = 0;
    for (size_t i = lines.size() - std::min(count, lines.size()); i < lines.size(); ++i)
        kept += double(TrimStatus(lines[i]).size());
    return kept / (1 << 20);
}

struct Run {
    double endMs = 0, floorMs = 0, commandMs = 0;
    double paintGapMs = 0, keyWaitMs = 0;
    double paneMb = 0, peakMb = 0, keptMb = 0;
    size_t paints = 0, keys = 0;
};

bool failed(const char* what) {
    std::fprintf(stderr, "typed_reply: %s\n", what);
    return false;
}

bool saveSite(const std::string& cli, int port) {
    const std::string command = cli + " site add bench --host 127.0.0.1 --port " + std::to_string(port) +
                                " --user bench --security none --password-stdin";
    FILE* add = ::popen(command.c_str(), "w");
    if (!add) return false;
    std::fputs("bench\n", add);
    return ::pclose(add) == 0;
}

// The window's one visible window once the splash has gone, or "".
std::string mainWindowOf(pid_t pid) {
    const std::string search = "search --onlyvisible --pid " + std::to_string(pid);
    for (const long long until = nowNs() + kBoundNs; nowNs() < until;) {
        const std::string windows = xdotool(search);
        if (!windows.empty() && windows.find('\n') == windows.size() - 1)
            return windows.substr(0, windows.size() - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// From the Enter on, until a paint shows the reply's last line: a key typed every 20 ms,
// then the figures from the window's marks.
bool streamTyped(WindowMarks& marks, Typist& typist, const bench::ReplyServer& server, pid_t pid,
                 int expected, Run& run) {
    const size_t paintsBefore = marks.paints.size(), keysBefore = marks.keys.size();
    const long idleKb = bench::statusKb(std::to_string(pid), "VmRSS:");
    bench::resetPeakMemory(std::to_string(pid));
    const long long enter = typist.key("Return");
    std::vector<long long> sent{enter};
    size_t seen = paintsBefore;
    const auto lastLineShown = [&] {
        for (; seen < marks.paints.size(); ++seen)
            if (marks.paints[seen].lines == expected && marks.paints[seen].last == kLastLine) return true;
        return false;
    };
    for (long long tick = enter + kKeyProbeNs;; tick += kKeyProbeNs) {
        if (!marks.readUntil(tick, lastLineShown)) return failed("the window ended while the reply streamed");
        if (lastLineShown()) break;
        if (nowNs() - enter > kBoundNs) return failed("no paint showed the reply's last line");
        sent.push_back(typist.key("x"));
    }
    const long long end = marks.paints[seen].ns;
    run.endMs = double(end - enter) / 1e6;
    run.commandMs = double(server.siteAtNs() - enter) / 1e6;
    run.paneMb = double(bench::statusKb(std::to_string(pid), "VmRSS:") - idleKb) / 1024;
    run.peakMb = double(bench::statusKb(std::to_string(pid), "VmHWM:") - idleKb) / 1024;
    const auto allKeysIn = [&] { return marks.keys.size() - keysBefore >= sent.size(); };
    marks.readUntil(nowNs() + kBoundNs, allKeysIn);
    if (!allKeysIn()) return failed("keys typed were not handed to the window");
    long long previous = enter;
    for (size_t i = paintsBefore; i <= seen; ++i) {
        run.paintGapMs = std::max(run.paintGapMs, double(marks.paints[i].ns - previous) / 1e6);
        previous = marks.paints[i].ns;
    }
    for (size_t i = 0; i < sent.size(); ++i)
        run.keyWaitMs = std::max(run.keyWaitMs, double(marks.keys[keysBefore + i] - sent[i]) / 1e6);
    run.paints = seen + 1 - paintsBefore;
    run.keys = sent.size();
    return true;
}

struct Programs {
    std::string zefrun = bench::besideSelf("../zefrun");
    std::string cli = bench::besideSelf("../zefrun-cli");
};

// One run of the window: started on a new store, logged in, the command typed, idle,
// Enter, the reply streamed and painted; then closed as a desktop session closes it.
bool throughTheWindow(const Programs& programs, const std::string& reply, int lines, Typist& typist,
                      Run& run) {
    bench::ReplyServer server(reply, true);
    QTemporaryDir home;
    ::setenv("ZEFRUN_REGISTRY", home.filePath("registry.db").toLocal8Bit().constData(), 1);
    ::setenv("XDG_STATE_HOME", home.path().toLocal8Bit().constData(), 1);
    if (!saveSite(programs.cli, server.port())) return failed("zefrun-cli could not save the site");
    const bench::Pipe errors;
    const pid_t pid = bench::spawn({programs.zefrun, "--site", "bench"}, -1, errors.write());
    ::close(errors.write());
    WindowMarks marks(errors.read());
    const auto ran = [&] {
        marks.readUntil(nowNs() + kBoundNs, [&] { return marks.mainPainted; });
        if (!marks.mainPainted) return failed("the window did not start");
        const std::string window = mainWindowOf(pid);
        if (window.empty()) return failed("no main window");
        xdotool("windowactivate --sync " + window);
        xdotool("mousemove --window " + window + " " + kLoginButton + " click 1");
        const auto loggedIn = [&] {
            return !marks.paints.empty() && marks.paints.back().last.rfind("230 ", 0) == 0;
        };
        marks.readUntil(nowNs() + kBoundNs, loggedIn);
        if (!loggedIn()) return failed("the login was not shown");
        // The echo, then the reply, within the lines the pane holds (line 0 then tells of
        // the lines dropped).
        const int expected = std::min(TMemo::kMaxLines, marks.paints.back().lines + 1 + lines);
        run.keptMb = keptMb(reply, size_t(std::min(lines, expected - 1)));
        xdotool("mousemove --window " + window + " " + kCommandLine + " click 1");
        xdotool("type --delay 20 USERS");
        marks.readUntil(nowNs() + kIdleMs * 1'000'000LL);
        return streamTyped(marks, typist, server, pid, expected, run);
    };
    const bool done = ran();
    ::kill(pid, SIGTERM);
    marks.readUntil(nowNs() + kBoundNs, [] { return false; });
    ::waitpid(pid, nullptr, 0);
    return done;
}

// The floor's turn: the same idle, then the same bytes kept.
bool storingFloor(const std::string& reply, int lines, Run& run) {
    malloc_trim(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
    const double seconds = bench::storingReadSeconds(reply, size_t(lines));
    run.floorMs = seconds * 1e3;
    return seconds >= 0 || failed("the storing floor lost lines");
}

void printRun(int lines, int number, const Run& r) {
    std::printf("%d lines, run %d: window %.1f ms from the Enter to the last line painted, floor %.1f ms: "
                "%.2fx (the command at the server %.1f ms after the Enter); longest paint gap %.1f ms (%zu "
                "paints), longest key wait %.1f ms (%zu keys); "
                "pane %.1f MB above the idle window (peak %.1f MB), %.2fx the %.1f MB kept\n",
                lines, number, r.endMs, r.floorMs, r.endMs / r.floorMs, r.commandMs, r.paintGapMs, r.paints,
                r.keyWaitMs, r.keys, r.paneMb, r.peakMb, r.paneMb / r.keptMb, r.keptMb);
    std::fflush(stdout);
}

void printMedians(int lines, const std::vector<Run>& runs) {
    std::vector<double> ratio, end, floor, gap, wait, memory;
    double longestGap = 0, longestWait = 0;
    int within = 0;
    for (const Run& r : runs) {
        ratio.push_back(r.endMs / r.floorMs);
        within += ratio.back() <= 1.5;
        end.push_back(r.endMs);
        floor.push_back(r.floorMs);
        gap.push_back(r.paintGapMs);
        wait.push_back(r.keyWaitMs);
        memory.push_back(r.paneMb / r.keptMb);
        longestGap = std::max(longestGap, r.paintGapMs);
        longestWait = std::max(longestWait, r.keyWaitMs);
    }
    const auto [low, high] = std::minmax_element(ratio.begin(), ratio.end());
    std::printf(
        "%d lines, median of %zu: %.2fx the storing floor (%.2f-%.2fx, %d within 1.5x), window %.1f ms, "
        "floor %.1f ms; paint gap %.1f ms (longest %.1f), key wait %.1f ms (longest %.1f); "
        "pane %.2fx the bytes kept\n",
        lines, runs.size(), bench::median(ratio), *low, *high, within, bench::median(end),
        bench::median(floor), bench::median(gap), longestGap, bench::median(wait), longestWait,
        bench::median(memory));
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i)
        sizes.push_back(std::max(2, std::atoi(argv[i])));
    if (sizes.empty()) sizes = {1'000'000, 4'000'000};
    std::signal(SIGPIPE, SIG_IGN);
    bench::XSession display;
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr,
                     "typed_reply: needs an X display: Xvfb and openbox (scripts/setup), or DISPLAY\n");
        return 1;
    }
    std::printf("platform: %s\n", display.platform().c_str());
    ::setenv("ZEFRUN_MARK_FIRST_PAINT", "1", 1);
    ::setenv("ZEFRUN_MARK_PANE", "1", 1);
    const Programs programs;
    Typist typist;
    for (const int lines : sizes) {
        const std::string reply = bench::siteReply(lines);
        std::vector<Run> done;
        for (int number = 1; number <= runs; ++number) {
            Run run;
            // Each goes first in every other run, so neither always follows the other.
            const bool floorFirst = number % 2 == 0;
            if (floorFirst && !storingFloor(reply, lines, run)) return 1;
            if (!throughTheWindow(programs, reply, lines, typist, run)) return 1;
            if (!floorFirst && !storingFloor(reply, lines, run)) return 1;
            printRun(lines, number, run);
            done.push_back(run);
        }
        printMedians(lines, done);
    }
    return 0;
}
