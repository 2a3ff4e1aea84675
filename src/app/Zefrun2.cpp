// SPDX-License-Identifier: GPL-3.0-or-later
// Zefrun's entry: splash first, then the main window.
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/NoDisplay.h"
#include "app/ProgramIcon.h"
#include "app/SplashForm.h"
#include "app/StartSite.h"
#include "app/StoreKeptOpen.h"
#include "core/Version.h"
#include "platform/dialogs/Application.h"
#include "platform/dialogs/QtTranslations.h"
#include "platform/dialogs/TApplication.h"
#include "platform/system/SecretMemory.h"
#include "platform/system/TerminationSignal.h"
#include "platform/widgets/FirstPaintMark.h"
#include "platform/widgets/FontSubstitutes.h"
#include "platform/widgets/ImageFormatWarmUp.h"
#include "platform/widgets/PaneMark.h"

#include <QPointer>
#include <cstdio>
#include <memory>

#include <chrono>
namespace {

// Long enough for any display to map a window, short enough not to hold up a start.
const int kSplashPaintBoundMs = 1000;
// The icon waits for the main window's first paint for no longer.
const int kIconBoundMs = 1000;

int told(const TCommandLineAnswer& answer) {
    std::fputs(answer.out.c_str(), stdout);
    std::fputs(answer.err.c_str(), stderr);
    return answer.exitCode;
}

} // namespace

int main(int argc, char** argv) {
    // The process holds deciphered passwords: no core file may keep them.
    MarkNotDumpable();
    // Before the application object exists, so --help and --version need no display.
    if (const auto answer = AnswerBeforeQt(std::vector<std::string>(argv + 1, argv + argc)))
        return told(*answer);
    std::unique_ptr<TApplication> app;
    {
        TNoDisplayGuard guard;
        app = std::make_unique<TApplication>(argc, argv);
    }
    // Qt has taken its own options out of argc and argv: the rest must be the program's.
    const TCommandLine commandLine = ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.answer) return told(*commandLine.answer);
    // The application name is also the window's X11 class, which the desktop entry names.
    app->setApplicationName("zefrun");
    app->setApplicationVersion(kProgramVersion);
    QGuiApplication::setDesktopFileName(kApplicationId);
    TDeferredProgramIcon programIcon;
    LoadQtTranslations(*app);

    // Only once a display has opened and the command line is the program's: neither an
    // error there nor --help makes a store.
    auto storeAhead = OpenStoreAhead();
    auto* splash = new TSplashScreen();
    programIcon.allow(*splash);
    TFirstPaintMark::watch(*splash, "splash");
    const std::jthread fontWarmUp = WarmDesignFonts();
    const std::jthread imageFormatWarmUp = WarmImageFormats();
    splash->showPainted(kSplashPaintBoundMs);

    // A store that cannot be read stops the start with its error, as a box, not a crash.
    std::unique_ptr<TfrmMain> frmMain;
    try {
        frmMain = std::make_unique<TfrmMain>();
    } catch (const std::exception& error) {
        storeAhead.get();
        delete splash;
        ShowException(error);
        return 1;
    }
    storeAhead.get();
    frmMain->setSplash(splash);
    QPointer<TfrmMain> window(frmMain.get());
    OnTerminationSignal([window] {
        if (window) window->close();
    });
    TFirstPaintMark::watch(*frmMain, "main");
    TPaneMark::watch(*frmMain, *frmMain->Memo);
    programIcon.allow(*frmMain);
    frmMain->show();
    frmMain->activateWindow();
    programIcon.setAfterFirstPaint(*frmMain, kIconBoundMs);
    if (commandLine.site) PickSiteAtStart(*frmMain, QString::fromLocal8Bit(*commandLine.site));
    return app->exec();
}
