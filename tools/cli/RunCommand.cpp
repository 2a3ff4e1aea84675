// SPDX-License-Identifier: GPL-3.0-or-later
// run SITE COMMAND... and run --all | --sites A,B COMMAND...: each site in a thread of its
// own (SiteRun), at most --jobs at once, while the main thread waits for them in its event
// loop, where SIGINT, SIGTERM and the --deadline end the run early.
#include "CliCommands.h"
#include "CliError.h"
#include "CliOutput.h"
#include "CliText.h"
#include "CommandInput.h"
#include "OpenFileLimit.h"
#include "SitePattern.h"
#include "SiteRun.h"
#include "SiteStore.h"
#include "StopSignals.h"
#include "core/record/LogPlace.h"
#include "core/record/OldLogs.h"
#include "core/record/RecordSettings.h"
#include "platform/registry/RegIniFile.h"
#include "platform/system/RunGuarded.h"

#include <QCoreApplication>
#include <QDate>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

// A site's code before it has one.
constexpr int kUnfinished = -1;
// After SIGINT or SIGTERM the sessions get this long to answer QUIT; the run ends
// kInterruptEndMs after the signal whatever they do.
constexpr int kInterruptGoodbyeMs = 1800;
constexpr int kInterruptEndMs = 2000;
// Before the deadline, the sessions get QUIT and this long to answer it, so the run is
// over by the deadline itself.
constexpr int kDeadlineGoodbyeMs = 250;
constexpr int kDeadlineLeadMs = 400;

// 0 all well, then 1 (a command failed), 3 (no login), 2 (usage, store or password).
int severity(int code) {
    switch (code) {
    case kExitOk:
        return 0;
    case kExitCommandFailed:
        return 1;
    case kExitConnection:
        return 2;
    default:
        return 3;
    }
}

int worst(const std::vector<int>& codes) {
    return codes.empty() ? int(kExitOk) : *std::max_element(codes.begin(), codes.end(), [](int a, int b) {
        return severity(a) < severity(b);
    });
}

// The names as stored of the sites the options select; raises for a name not saved, a
// pattern that matches none, or a selection that leaves none.
std::vector<std::string> selectedSites(const CliOptions& options, TRegIniFile* sites) {
    if (!options.manySites()) {
        const std::optional<std::string> stored = sites ? StoredSiteName(*sites, options.site) : std::nullopt;
        if (!stored)
            throw CliError(kExitUsage, "site '" + ShownText(options.site) +
                                           "': no such site is saved (zefrun-cli list shows them)");
        return {*stored};
    }
    std::vector<std::string> stored;
    if (sites) sites->ReadSections(stored);
    if (options.allSites && stored.empty())
        throw CliError(kExitUsage, "--all: no site is saved (zefrun-cli site add saves one)");
    std::vector<std::string> names = SelectSites(stored, options.sites, options.exclude);
    if (names.empty()) throw CliError(kExitUsage, "--exclude leaves no site to run on");
    return names;
}

// The codes of a run's sites, in the sites' order, each set once its site is done.
class SiteCodes {
public:
    explicit SiteCodes(std::size_t count) : codes_(count) {
        for (auto& code : codes_)
            code = kUnfinished;
    }
    void set(std::size_t site, int code) { codes_[site] = code; }
    // Those not done have unfinished's.
    std::vector<int> read(int unfinished) const {
        std::vector<int> codes;
        for (const auto& code : codes_)
            codes.push_back(code == kUnfinished ? unfinished : int(code));
        return codes;
    }

private:
    std::vector<std::atomic<int>> codes_;
};

void printSummary(const RunShared& shared, const std::vector<std::string>& names,
                  const std::vector<int>& codes) {
    std::string failed;
    size_t count = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (codes[i] == kExitOk) continue;
        ++count;
        failed += (failed.empty() ? "" : ", ") + ShownText(names[i]) + " (" + std::to_string(codes[i]) + ")";
    }
    const std::string stopped = shared.stop.stopped() ? shared.stop.words() + "; " : std::string();
    if (count)
        PrintErrorLine(stopped + std::to_string(count) + " of " + std::to_string(names.size()) +
                       " sites failed, with their exit codes: " + failed);
    else if (!stopped.empty())
        PrintErrorLine(stopped + "every site was done");
}

// The end of a run whose sessions outlast the stop's allowance: they are left to the
// kernel to close; the store's lock is taken first, so no write of it is cut in half.
[[noreturn]] void abandon(RunShared& shared, int code) {
    shared.storeMutex.lock();
    std::fflush(stderr);
    _exit(code);
}

// Runs the sites, at most jobs at once, until they are done or the stop has ended them;
// late ends the program when some did not end in the time the stop allows. One site alone
// runs in this thread, as the window runs its session, and its waits hear the signals and
// the deadline; many run in threads of their own while this one waits for them.
void runAll(RunShared& shared, const std::vector<std::string>& names, int jobs, SiteCodes& codes,
            const std::function<void()>& late) {
    const bool alone = !shared.options.manySites();
    QEventLoop loop;
    const auto stop = [&](RunStop::Reason reason, int goodbyeMs, int endMs) {
        if (shared.stop.stopped()) return;
        shared.stop.request(reason, goodbyeMs);
        QTimer::singleShot(endMs, &loop, late);
    };
    const StopSignals heard([&](int signal) {
        stop(signal == SIGINT ? RunStop::Reason::Interrupt : RunStop::Reason::Terminate, kInterruptGoodbyeMs,
             kInterruptEndMs);
    });
    QTimer deadline;
    if (const int ms = shared.options.deadlineSeconds * 1000) {
        const int lead = std::min(kDeadlineLeadMs, ms / 2);
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [&, lead] {
            stop(RunStop::Reason::Deadline, std::min(kDeadlineGoodbyeMs, lead), lead);
        });
        deadline.start(ms - lead);
    }
    if (alone) {
        codes.set(0, SiteRun(shared, names.front()).run());
        return;
    }
    std::atomic<size_t> next{0};
    // Joinable threads: joined, each has ended wholly, the TLS library's cleanup of its
    // thread included, before the program goes on to end.
    std::vector<std::thread> threads;
    size_t running = std::min(names.size(), size_t(jobs));
    for (size_t t = 0; t < running; ++t) {
        threads.emplace_back([&] {
            // The thread's event dispatcher, which the sessions' waits run.
            const QEventLoop events;
            for (size_t i; (i = next++) < names.size();) {
                codes.set(i, SiteRun(shared, names[i]).run());
                // A socket dropped inside its own signal is deleted later, by an event
                // loop this thread runs no more once its sites are done.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            QMetaObject::invokeMethod(
                &loop,
                [&] {
                    if (--running == 0) loop.quit();
                },
                Qt::QueuedConnection);
        });
    }
    loop.exec();
    for (auto& thread : threads)
        thread.join();
}

} // namespace

int RunSite(const CliOptions& options) {
    const std::vector<std::string> commands = ExpandCommands(options.commands, stdin);
    if (commands.empty()) throw CliError(kExitUsage, "no command to send: standard input held none");
    const auto sites = OpenSites();
    const std::vector<std::string> names = selectedSites(options, sites.get());
    const ProfileCipherInForce profile = ProfileCipher(options);
    const RecordSettings record = ReadRecordSettings();
    RemoveOldSessionLogs(SessionLogsFolder(), record.logDays, QDate::currentDate());
    RunShared shared{options,
                     commands,
                     *sites,
                     {},
                     profile,
                     {stdout, {}},
                     RunStop(options.deadlineSeconds),
                     options.log.value_or(record.keepSessionLogs)};
    // Errors raised in a client's event handlers go to the run of the thread they come in.
    const TExceptionHandler previous = SetExceptionHandler({});
    SetExceptionHandler([previous](const std::exception& error) {
        if (!KeepInThreadsRun(error)) previous(error);
    });
    SiteCodes siteCodes(names.size());
    const int jobs =
        options.manySites() ? JobsWithinOpenFileLimit(int(std::min<size_t>(options.jobs, names.size()))) : 1;
    // The summary, and the run's exit code: the signal's, else the worst of the sites'.
    const auto outcome = [&] {
        const std::vector<int> codes = siteCodes.read(shared.stop.code());
        if (options.manySites() && !options.quiet) printSummary(shared, names, codes);
        const bool signalled = shared.stop.stopped() && shared.stop.why() != RunStop::Reason::Deadline;
        return signalled ? shared.stop.code() : worst(codes);
    };
    runAll(shared, names, jobs, siteCodes, [&] { abandon(shared, outcome()); });
    const int code = outcome();
    SetExceptionHandler(previous);
    return code;
}
