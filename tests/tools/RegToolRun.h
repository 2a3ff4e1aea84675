// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the zefrun-reg program on the store that ZEFRUN_REGISTRY names.
#include "ProgramRun.h"

using RegToolResult = ProgramResult;

inline RegToolResult runRegTool(const QStringList& args, const QByteArray& input = {}) {
    return runProgram(ZEFRUN_REG_BINARY, args, input);
}
