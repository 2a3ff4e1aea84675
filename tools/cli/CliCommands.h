// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The actions of zefrun-cli. Each returns its exit code or raises CliError.
#include "CliOptions.h"

int RunList(const CliOptions& options);
// run, on one site or many.
int RunSite(const CliOptions& options);
// site add, set, remove and show.
int RunSiteAction(const CliOptions& options);
// log: the lines of a site's session logs.
int RunLog(const CliOptions& options);
