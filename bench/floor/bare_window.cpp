// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up's floor: a bare Qt window, a QWidget holding a QPlainTextEdit, at the main
// window's size, which notes its first paint as the program does.
#include "platform/widgets/FirstPaintMark.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QPlainTextEdit(&window));
    window.resize(620, 457);
    TFirstPaintMark::watch(window, "window");
    window.show();
    return app.exec();
}
