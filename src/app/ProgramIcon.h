// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for its windows: the icon theme's under the program's desktop id, so a
// theme may restyle it, else the packaged picture built into the program.
#include <QIcon>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <vector>

QIcon ProgramIcon();

// The application's icon, set once the main window's first paint is done: its theme lookup
// and rendering take milliseconds that would otherwise come before that paint. Until then
// any window shown but those allowed (a box the start puts up) sets it first, so no other
// window is ever seen without it.
class TDeferredProgramIcon : public QObject {
public:
    TDeferredProgramIcon();
    // A window that may be shown before the icon is set: the splash, the main window.
    void allow(const QWidget& window) { allowed_.push_back(&window); }
    // Sets the icon on every window, once.
    void set();
    // Sets it once the shown window has painted the expose that puts it on screen, or after
    // boundMs where the display never shows it.
    void setAfterFirstPaint(const QWidget& window, int boundMs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<const QObject*> allowed_;
    const QWindow* painting_ = nullptr;
    bool set_ = false;
};
