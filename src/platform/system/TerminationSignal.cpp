// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/TerminationSignal.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A signal handler may do next to nothing; it writes a byte that the event loop reads.
int gWakeFds[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    // The pipe does not block: if it is full the byte is lost, but the bytes already waiting still
    // wake the loop.
    [[maybe_unused]] const ssize_t written = write(gWakeFds[1], &byte, 1);
}

} // namespace

void OnTerminationSignal(std::function<void()> handler) {
    // The pipe is made once and must exist before onSignal is installed, since that writes to it.
    if (gWakeFds[0] < 0 && pipe2(gWakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(gWakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [handler = std::move(handler)] {
        char bytes[16];
        // Emptying the pipe first merges signals that arrived close together into one call of
        // handler.
        while (read(gWakeFds[0], bytes, sizeof bytes) > 0) {
        }
        handler();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where the system allows it, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}
