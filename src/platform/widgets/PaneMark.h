// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the benchmark of the real window (bench/typed_reply.cpp): with ZEFRUN_MARK_PANE set,
// the window notes on standard error, in the steady clock's nanoseconds, each key press it
// is handed, as "pane key NS", and each paint of its output pane once it is painted, as
// "pane paint NS LINES TEXT": the lines the pane then holds and the last of them as shown.
// Without the variable nothing is installed.
#include "platform/widgets/Memo.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>

class TPaneMark : public QObject {
public:
    // Call before the window is shown: its native window is made here, if need be.
    static void watch(QWidget& window, TMemo& pane) {
        if (qEnvironmentVariableIsEmpty("ZEFRUN_MARK_PANE")) return;
        window.winId();
        auto* mark = new TPaneMark(pane);
        window.windowHandle()->installEventFilter(mark);
        pane.viewport()->installEventFilter(mark);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            std::fprintf(stderr, "pane key %lld\n", now());
            std::fflush(stderr);
            return false;
        }
        if (event->type() != QEvent::Paint || watched != pane_.viewport() || painting_) return false;
        // The pane paints its viewport through its own filter, installed before this one:
        // the event is passed on to it here, so that the mark follows the paint.
        painting_ = true;
        QCoreApplication::sendEvent(watched, event);
        painting_ = false;
        const int lines = pane_.lineCount();
        const QByteArray last = lines ? pane_.shownLine(lines - 1).toLocal8Bit() : QByteArray();
        std::fprintf(stderr, "pane paint %lld %d %s\n", now(), lines, last.constData());
        std::fflush(stderr);
        return true;
    }

private:
    explicit TPaneMark(TMemo& pane) : QObject(&pane), pane_(pane) {}
    static long long now() {
        return std::chrono::nanoseconds(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    TMemo& pane_;
    bool painting_ = false;
};
