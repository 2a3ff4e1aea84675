// SPDX-License-Identifier: GPL-3.0-or-later
// gtest entry for every test program: one QApplication for widget and socket tests,
// with handler errors going to the error box as in the program.
#include "platform/dialogs/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseErrorBox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
