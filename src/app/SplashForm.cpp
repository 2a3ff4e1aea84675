// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SplashForm.h"

#include "platform/widgets/JpegImage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

// Builds a fixed-size splash window: a sunken panel holding one picture decoded from the built-in
// resources, centred on the primary screen. The resources must be registered before the picture is
// opened.
static void loadResources() {
    Q_INIT_RESOURCE(Zefrun);
}

TSplashScreen::TSplashScreen(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName("SplashScreen");
    setFixedSize(369, 260);
    // The main window's close ends the program even while the splash is still up.
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(0, 0, 369, 260);

    auto* picture = new QLabel(panel);
    picture->setObjectName("Image1");
    picture->setAlignment(Qt::AlignCenter);
    picture->setAttribute(Qt::WA_TranslucentBackground);
    loadResources();
    QFile file(":/splash.jpg");
    if (file.open(QIODevice::ReadOnly)) {
        QImage image = DecodeJpeg(file.readAll());
        // Recorded before display, because a null image simply gives an empty pixmap and the
        // window still appears.
        hasPicture_ = !image.isNull();
        picture->setPixmap(QPixmap::fromImage(image));
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(picture);

    // Without a primary screen the position is left alone. On a 1920 by 1080 screen at the origin,
    // (959, 539) less (184, 129) puts the corner at (775, 410).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TSplashScreen::showPainted(int boundMs) {
    show();
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer wake;
    wake.setSingleShot(true);
    while (!windowHandle()->isExposed() && elapsed.elapsed() < boundMs) {
        wake.start(int(boundMs - elapsed.elapsed()));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Where the display shows windows without an expose, the paint is asked for here.
    if (windowHandle()->isExposed()) repaint();
}
