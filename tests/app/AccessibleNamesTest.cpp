// SPDX-License-Identifier: GPL-3.0-or-later
// Every control of the window, and of the dialogs it opens, has a name a screen reader can
// say, through Qt's own accessibility as the AT-SPI bridge reads it.
#include "AccessibleTree.h"
#include "form/FormHarness.h"

#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(AccessibleNames, NoControlOfTheWindowIsUnnamed) {
    FormHarness h;
    const QStringList unnamed = unnamedControls(&h.form());
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join('\n').toStdString();
}
