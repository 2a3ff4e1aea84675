// SPDX-License-Identifier: GPL-3.0-or-later
// The guard around event handlers, without any window: errors reach the installed
// handler, or standard error, and the caller goes on.
#include "platform/system/RunGuarded.h"
#include "platform/system/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(RunGuarded, AnErrorReachesTheInstalledHandlerAndTheCallerGoesOn) {
    std::vector<std::string> seen;
    const TExceptionHandler previous =
        SetExceptionHandler([&](const std::exception& e) { seen.push_back(e.what()); });
    RunGuarded([] { throw Exception("530 Login incorrect"); });
    RunGuarded([] {});
    RunGuarded([] { throw std::runtime_error("socket closed"); });
    SetExceptionHandler(previous);
    EXPECT_EQ(seen, (std::vector<std::string>{"530 Login incorrect", "socket closed"}));
}

TEST(RunGuarded, WithoutAHandlerTheErrorGoesToStandardError) {
    const TExceptionHandler previous = SetExceptionHandler(nullptr);
    testing::internal::CaptureStderr();
    RunGuarded([] { throw Exception("421 Service not available"); });
    const std::string written = testing::internal::GetCapturedStderr();
    SetExceptionHandler(previous);
    EXPECT_EQ(written, "421 Service not available\n");
}
