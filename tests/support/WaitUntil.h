// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Polls a condition while processing events, up to a generous bound. Tests wait for
// what they expect to happen, never for a fixed time.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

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
