#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""zefrun-cli run --all on a fleet: 200 sites on loopback servers that greet 0.5 s after the accept.

The sites are saved with zefrun-cli site add into a store of the benchmark's own, all
at one asyncio server on 127.0.0.1. Times "run --all --jobs 50 SITE WHO" (target: under
3 s) against its physical floor (ceil(200 / 50) greetings of 0.5 s one after another),
and, in the same run, the sites one at a time (--jobs 1), the loop an operator would
write. Memory: the peak resident size of the 200-site run, against a 50-site run, to
show it does not grow with the sites.

    cli_fleet.py BUILD/zefrun-cli [--sites 200] [--jobs 50] [--delay 0.5] [--serial-sites 200]
"""
import argparse
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback_ftp import LoopbackFtp  # noqa: E402
from measured_run import measured_run  # noqa: E402


def run(cli, args, env):
    """Seconds taken, peak resident MiB and standard output of one zefrun-cli run."""
    result = measured_run([cli] + args, env, stdout=subprocess.PIPE)
    if result.code != 0:
        sys.exit("zefrun-cli %s failed (%d): %s" % (" ".join(args), result.code, result.err))
    return result.seconds, result.peak_mib, result.out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--sites", type=int, default=200)
    parser.add_argument("--jobs", type=int, default=50)
    parser.add_argument("--delay", type=float, default=0.5)
    parser.add_argument("--serial-sites", type=int, default=None,
                        help="sites for the one-at-a-time run (default: all)")
    options = parser.parse_args()

    server = LoopbackFtp(greeting_delay=options.delay)
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, ZEFRUN_REGISTRY=os.path.join(home, "registry.db"))
        names = ["site%03d" % i for i in range(options.sites)]
        for name in names:
            subprocess.run([options.cli, "site", "add", name, "--host", "127.0.0.1", "--port", str(server.port),
                            "--user", "bench", "--security", "none", "--password-stdin"],
                           input=b"secret\n", env=env, check=True)

        seconds, rss, out = run(options.cli, ["run", "--all", "--jobs", str(options.jobs), "SITE WHO"], env)
        lines = out.count(b"\n")
        if lines != options.sites * 6:
            sys.exit("expected %d lines, got %d" % (options.sites * 6, lines))
        floor = math.ceil(options.sites / options.jobs) * options.delay
        print("run --all --jobs %d, %d sites: %.2f s (floor %.2f s, %.2fx; target < 3 s), "
              "%d at once at the server, peak %.1f MB resident"
              % (options.jobs, options.sites, seconds, floor, seconds / floor, server.most_at_once, rss))

        fewer = names[:options.jobs]
        _, rss_fewer, _ = run(options.cli, ["run", "--sites", ",".join(fewer), "--jobs", str(options.jobs),
                                            "SITE WHO"], env)
        print("memory: %d sites %.1f MB, %d sites %.1f MB resident at peak"
              % (len(fewer), rss_fewer, options.sites, rss))

        serial = names[:options.serial_sites or options.sites]
        serial_seconds, _, _ = run(options.cli, ["run", "--sites", ",".join(serial), "--jobs", "1", "SITE WHO"], env)
        print("one at a time (--jobs 1), %d sites: %.2f s (floor %.2f s); --jobs %d is %.1fx faster per site"
              % (len(serial), serial_seconds, len(serial) * options.delay, options.jobs,
                 (serial_seconds / len(serial)) / (seconds / options.sites)))


if __name__ == "__main__":
    main()
