// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The actions of zefrun-cli. Each returns its exit code or raises CliError.
#include "CliOptions.h"

int RunList(const CliOptions& options);
int RunSite(const CliOptions& options);
