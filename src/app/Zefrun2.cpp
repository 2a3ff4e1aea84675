// SPDX-License-Identifier: GPL-3.0-or-later
// Zefrun's entry: splash first, then the main window.
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "app/Version.h"
#include "platform/dialogs/Application.h"
#include "platform/dialogs/TApplication.h"
#include "platform/system/TerminationSignal.h"

#include <QPointer>
#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
    // Answered before the application object exists, so they need no display.
    if (const auto answer = AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc))) {
        std::fputs(answer->out.c_str(), stdout);
        std::fputs(answer->err.c_str(), stderr);
        return answer->exitCode;
    }
    TApplication app(argc, argv);
    // The application name is also the window's X11 class, which the desktop entry names.
    app.setApplicationName("zefrun");
    app.setApplicationVersion(kProgramVersion);
    QGuiApplication::setDesktopFileName(kApplicationId);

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
    QPointer<TfrmMain> window(frmMain.get());
    OnTerminationSignal([window] {
        if (window) window->close();
    });
    frmMain->show();
    frmMain->activateWindow();
    return app.exec();
}
