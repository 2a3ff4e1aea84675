// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: an error escaping any event handler ends in the error box,
// and the program keeps running.
#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
