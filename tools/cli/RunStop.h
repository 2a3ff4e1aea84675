// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How a run ends early: at its --deadline, or on SIGINT or SIGTERM. The main thread asks
// for the stop; every site running then ends its session with QUIT within the goodbye
// allowed, and no site starts after it.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A site's run that the main thread can end: Stop is called from the main thread and
// must hand the work to the thread the session runs in.
class Stoppable {
public:
    virtual void stop(int goodbyeMs) = 0;

protected:
    ~Stoppable() = default;
};

class RunStop {
public:
    enum class Reason { None, Deadline, Interrupt, Terminate };

    // deadlineSeconds: for the words of a stop at the deadline.
    explicit RunStop(int deadlineSeconds) : deadlineSeconds_(deadlineSeconds) {}

    // From the main thread; the first reason given stays.
    void request(Reason reason, int goodbyeMs);
    Reason why() const;
    bool stopped() const { return why() != Reason::None; }
    // The exit code of the sites the stop ended: 3, a time-out, at the deadline; 130 or
    // 143 (128 and the signal's number) for a signal, which is also the run's.
    int code() const;
    // What ended them, in words.
    std::string words() const;

    // A run taking part from now on; false, and nothing entered, once the stop came.
    bool enter(Stoppable& run);
    void leave(Stoppable& run);
    // Waits pause, or less when the stop comes first; false when it came.
    bool pause(std::chrono::milliseconds pause);

private:
    const int deadlineSeconds_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    Reason reason_ = Reason::None;
    std::vector<Stoppable*> running_;
};
