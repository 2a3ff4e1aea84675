// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Polls a condition while processing events, up to a generous bound. Tests wait for
// what they expect to happen, never for a fixed time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>

template <typename Pred> bool waitUntil(Pred pred, int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (!pred()) {
            QEventLoop loop;
            QTimer::singleShot(2, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    return true;
}

// Processes the events already queued (and those they queue) without waiting.
inline void pumpEvents() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs action once, from the event loop, as soon as pred holds: for acting while the
// code under test waits in a loop of its own. Polling stops with the returned timer.
[[nodiscard]] inline std::unique_ptr<QTimer> whenTrue(std::function<bool()> pred,
                                                      std::function<void()> action) {
    auto timer = std::make_unique<QTimer>();
    QTimer* t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, pred = std::move(pred), action = std::move(action)] {
        if (!pred()) return;
        t->stop();
        action();
    });
    timer->start(2);
    return timer;
}
