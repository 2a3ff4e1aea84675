// SPDX-License-Identifier: GPL-3.0-or-later
// gtest entry for every test program: one QApplication for widget and socket tests,
// with handler errors going to the error box as in the program.
#include "platform/dialogs/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Before the TLS library starts: the scripted server may show a weak certificate,
    // which the library would refuse to load. The programs' own check must refuse it.
    qputenv("OPENSSL_CONF", ZEFRUN_TESTDATA_DIR "/openssl-any-key.cnf");
    QApplication app(argc, argv);
    UseErrorBox();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
