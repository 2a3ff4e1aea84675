// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// For the start-up benchmark: with ZEFRUN_MARK_FIRST_PAINT set, a shown window notes on
// standard error, as "first paint NAME NS" (the steady clock's nanoseconds), the moment
// its first paint on the display is done: after the expose that makes it visible has been
// painted and flushed. Without the variable nothing is installed.
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <string>

class TFirstPaintMark : public QObject {
public:
    // Call before the window is shown: its native window is made here, if need be.
    static void watch(QWidget& widget, const char* name) {
        if (qEnvironmentVariableIsEmpty("ZEFRUN_MARK_FIRST_PAINT")) return;
        widget.winId();
        widget.windowHandle()->installEventFilter(new TFirstPaintMark(widget.windowHandle(), name));
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Expose || !window_->isExposed()) return false;
        window_->removeEventFilter(this);
        // The window paints and flushes while it handles the expose; the mark follows.
        static_cast<QObject*>(window_)->event(event);
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "first paint %s %lld\n", name_.c_str(),
                     static_cast<long long>(std::chrono::nanoseconds(now).count()));
        std::fflush(stderr);
        deleteLater();
        return true;
    }

private:
    TFirstPaintMark(QWindow* window, const char* name) : QObject(window), window_(window), name_(name) {}
    QWindow* window_;
    std::string name_;
};
