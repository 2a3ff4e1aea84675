// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The commands of zefrun-reg. Each returns its exit code or raises ToolError.
#include "Arguments.h"

int RunQuery(const Arguments& args);
int RunAdd(const Arguments& args);
int RunDelete(const Arguments& args);
int RunExport(const Arguments& args);
int RunImport(const Arguments& args);
int RunRekey(const Arguments& args);
int RunProtect(const Arguments& args);
int RunUnprotect(const Arguments& args);
