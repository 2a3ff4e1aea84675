# SPDX-License-Identifier: GPL-3.0-or-later
"""One run of a program under GNU time: its seconds, peak resident MiB, exit code and output.

The peak is GNU time's: what wait4 gives a Python script for its child counts the
script's own memory, which the kernel keeps as the child's peak across its exec."""
import collections
import subprocess
import tempfile
import time

Run = collections.namedtuple("Run", "seconds peak_mib code out err")


def measured_run(command, env, stdin=None, stdout=subprocess.DEVNULL):
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        process = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + command, env=env, stdin=stdin,
                                 stdout=stdout, stderr=subprocess.PIPE)
        seconds = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    return Run(seconds, kib / 1024, process.returncode, process.stdout, process.stderr.decode(errors="replace"))
