// Zefrun's entry: splash first, then the main window.
#include "app/MainForm.h"
#include "app/SplashForm.h"
#include "platform/dialogs/TApplication.h"

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    app.setApplicationName("zefrun");

    auto* splash = new TSplashScreen();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    TfrmMain frmMain;
    frmMain.setSplash(splash);
    frmMain.show();
    frmMain.activateWindow();
    return app.exec();
}
