// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's icon for its windows: the icon theme's under the program's desktop id, so a
// theme may restyle it, else the packaged picture built into the program.
#include <QIcon>
#include <QObject>
#include <QWidget>
#include <vector>

QIcon ProgramIcon();

// The application's icon, set once the main window is on its way to the screen: its theme
// lookup and rendering take milliseconds that the display's mapping of the window hides.
// Until then any window shown but those allowed (a box the start puts up) sets it first,
// so no other window is ever seen without it.
class TDeferredProgramIcon : public QObject {
public:
    TDeferredProgramIcon();
    // A window that may be shown before the icon is set: the splash, the main window.
    void allow(const QWidget& window) { allowed_.push_back(&window); }
    // Sets the icon on every window, once.
    void set();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<const QObject*> allowed_;
    bool set_ = false;
};
