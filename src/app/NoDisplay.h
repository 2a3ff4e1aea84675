// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting without a display. Qt ends a program whose platform cannot start with a long
// note and an abort; while a TNoDisplayGuard lives, that ends instead in one line on
// standard error, naming Qt's reason, and exit status 1. Qt's other messages meanwhile
// are held and passed on when the guard ends, so a start that works loses none.
#include <QtGlobal>

class TNoDisplayGuard {
public:
    TNoDisplayGuard();
    ~TNoDisplayGuard();
    TNoDisplayGuard(const TNoDisplayGuard&) = delete;
    TNoDisplayGuard& operator=(const TNoDisplayGuard&) = delete;

private:
    QtMessageHandler previous_;
};
