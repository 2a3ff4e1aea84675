// SPDX-License-Identifier: GPL-3.0-or-later
#include "form/FormHarness.h"

#include <QTest>
#include <gtest/gtest.h>

FormHarness::FormHarness(bool show) {
    create(show);
}

FormHarness::~FormHarness() {
    destroy();
}

void FormHarness::create(bool show) {
    // An existing window is kept as it is, and show is then ignored.
    if (form_) return;
    form_ = std::make_unique<TfrmMain>();
    if (show) {
        form_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
}

bool FormHarness::close() {
    if (!form_) return true;
    bool closed = form_->close();
    pumpEvents();
    return closed;
}

void FormHarness::destroy() {
    form_.reset();
    pumpEvents();
}

void FormHarness::recreate(bool show) {
    // Only a visible window gets the close query. Its answer is ignored, so a window that refused
    // to close is destroyed all the same.
    if (form_ && form_->isVisible()) close();
    destroy();
    create(show);
}
