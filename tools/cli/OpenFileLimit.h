// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The open-files limit a run of many sites at once must keep within: each site's thread
// and connection take files, and a thread that cannot get one ends the whole process.

// Raises the soft limit to the hard one, and returns jobs, or fewer when the limit left
// after the files open now allows fewer sites at once (at least one); says so once on
// standard error then.
int JobsWithinOpenFileLimit(int jobs);
