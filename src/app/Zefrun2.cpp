// SPDX-License-Identifier: GPL-3.0-or-later
// Zefrun's entry: splash first, then the main window.
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "platform/dialogs/Application.h"
#include "platform/dialogs/TApplication.h"

#include <memory>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName("zefrun");

    auto* splash = new TSplashScreen();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    // A store that cannot be read stops the start with its error, as a box, not a crash.
    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>();
    } catch (const std::exception& error) {
        delete splash;
        ShowException(error);
        return 1;
    }
    frmMain->setSplash(splash);
    frmMain->show();
    frmMain->activateWindow();
    return app.exec();
}
