// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSplashScreen: the borderless picture shown while the main window starts.
#include <QWidget>

class TSplashScreen : public QWidget {
    Q_OBJECT
public:
    explicit TSplashScreen(QWidget* owner = nullptr);
    // True when the picture decoded (a damaged resource shows an empty panel).
    bool hasPicture() const { return hasPicture_; }
    // Shows the splash and handles events until the display has it on screen and painted
    // (the expose that maps it paints it), for at most boundMs: a window manager that
    // never maps it delays the start by no more.
    void showPainted(int boundMs);

private:
    bool hasPicture_ = false;
};
