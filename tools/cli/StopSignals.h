// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// SIGINT and SIGTERM heard in the main thread's event loop, for as long as this lives:
// the handler only writes the signal's number to a pipe, and the loop reads it.
#include <QSocketNotifier>
#include <functional>
#include <memory>

class StopSignals {
public:
    explicit StopSignals(std::function<void(int signal)> heard);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    std::function<void(int)> heard_;
    std::unique_ptr<QSocketNotifier> notifier_;
};
