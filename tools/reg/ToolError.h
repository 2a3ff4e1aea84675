// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A failure of zefrun-reg: the message it prints and the exit code it ends with.
#include "platform/system/Exception.h"

#include <string>

// rekey ends with 1 when it had to leave some passwords as they were.
enum ExitCode { kExitOk = 0, kExitNotFound = 1, kExitSomeLeft = 1, kExitBadInput = 2 };

// Message() is the whole text: a name from a file may hold a zero byte.
class ToolError : public Exception {
public:
    ToolError(ExitCode code, const std::string& message) : Exception(message), code_(code) {}
    ExitCode code() const { return code_; }

private:
    ExitCode code_;
};
