// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/RunGuarded.h"

#include "platform/system/Exception.h"

#include <cstdio>

namespace {

void writeToStandardError(const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
}

// The static inside the function is built on first use, so a handler can be installed even during
// another file's static initialisation.
TExceptionHandler& installed() {
    static TExceptionHandler handler = writeToStandardError;
    return handler;
}

} // namespace

TExceptionHandler SetExceptionHandler(TExceptionHandler handler) {
    TExceptionHandler previous = installed();
    installed() = handler ? std::move(handler) : writeToStandardError;
    return previous;
}

void HandleException(const std::exception& error) {
    // The pointer form of dynamic_cast yields null for other errors instead of throwing.
    if (dynamic_cast<const EAbort*>(&error)) return;
    installed()(error);
}
