// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A pane shown with a fixed-pitch font, so a (line, column) has a known place on screen.
#include "platform/widgets/Memo.h"

#include <QFont>
#include <QTest>
#include <gtest/gtest.h>

inline void ShowFixedPitch(TMemo& memo, int width) {
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(12);
    memo.setFont(font);
    memo.resize(width, 200);
    memo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&memo));
}
