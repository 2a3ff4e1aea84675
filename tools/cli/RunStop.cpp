// SPDX-License-Identifier: GPL-3.0-or-later
#include "RunStop.h"

#include "CliError.h"

#include <algorithm>

// Holds the lock while calling each stop(), so an implementation that called back into this object
// from the same thread would deadlock.
void RunStop::request(Reason reason, int goodbyeMs) {
    const std::lock_guard lock(mutex_);
    if (reason_ != Reason::None) return;
    // Set under the lock that enter() takes: a run is either listed in time to be stopped below or
    // refused, never missed.
    reason_ = reason;
    // Under the lock: a run that leaves waits until its stop is handed over.
    for (Stoppable* run : running_)
        run->stop(goodbyeMs);
    stopped_.notify_all();
}

RunStop::Reason RunStop::why() const {
    const std::lock_guard lock(mutex_);
    return reason_;
}

int RunStop::code() const {
    // why() takes the mutex itself, which is not recursive, so this must not be called with it
    // held.
    switch (why()) {
    case Reason::Interrupt:
        return kExitInterrupted;
    case Reason::Terminate:
        return kExitTerminated;
    case Reason::Deadline:
    case Reason::None:
        break;
    }
    return kExitConnection;
}

std::string RunStop::words() const {
    switch (why()) {
    case Reason::Interrupt:
        return "interrupted (SIGINT)";
    case Reason::Terminate:
        return "terminated (SIGTERM)";
    case Reason::Deadline:
        return "timed out: the run's --deadline of " + std::to_string(deadlineSeconds_) + " s passed";
    case Reason::None:
        break;
    }
    return {};
}

bool RunStop::enter(Stoppable& run) {
    const std::lock_guard lock(mutex_);
    if (reason_ != Reason::None) return false;
    running_.push_back(&run);
    return true;
}

void RunStop::leave(Stoppable& run) {
    const std::lock_guard lock(mutex_);
    // Removing a run that never entered changes nothing.
    running_.erase(std::remove(running_.begin(), running_.end(), &run), running_.end());
}

bool RunStop::pause(std::chrono::milliseconds pause) {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so a stop already made returns false at once, and a
    // spurious wake-up waits on.
    return !stopped_.wait_for(lock, pause, [this] { return reason_ != Reason::None; });
}
