#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Side-by-side round trip: ftp_roundtrip, raw_client.py and lftp (when installed).

Starts site_server.py on 127.0.0.1, has each client log in, send one SITE command N
times and log off, several rounds in turn, and prints the median time per command
and each client's ratio to the raw socket client. ftp_roundtrip and raw_client time
their command loop themselves; lftp's time per command is (time for N commands - time
for none) / N, so its start-up and login do not count.

    compare_clients.py BUILD/bench/ftp_roundtrip [--count 5000] [--rounds 5]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
USER, PASSWORD = "bench", "bench-pw"
PER_COMMAND = re.compile(r"([0-9.]+) us per command")


def start_server():
    server = subprocess.Popen([sys.executable, os.path.join(HERE, "site_server.py"), "--user", USER,
                               "--password", PASSWORD], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if not line.startswith("PORT "):
        server.kill()
        raise RuntimeError("site_server.py did not start")
    return server, int(line.split()[1])


def self_timed(argv):
    out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    return float(PER_COMMAND.search(out).group(1))


def lftp_wall(port, command, count):
    with tempfile.NamedTemporaryFile("w", suffix=".lftp") as script:
        script.write("set cmd:fail-exit yes\nset ftp:ssl-allow no\n")
        script.write("open -u %s,%s -p %d 127.0.0.1\n" % (USER, PASSWORD, port))
        script.write("quote NOOP\n")  # logs in, also when count is 0
        script.write(("quote %s\n" % command) * count)
        script.write("quit\n")
        script.flush()
        start = time.perf_counter()
        subprocess.run(["lftp", "-f", script.name], check=True, stdout=subprocess.DEVNULL)
        return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("roundtrip", help="path of the ftp_roundtrip program")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--command", default="SITE WHO")
    args = parser.parse_args()

    server, port = start_server()
    clients = {
        "raw_client.py": lambda: self_timed([sys.executable, os.path.join(HERE, "raw_client.py"), "127.0.0.1",
                                             str(port), USER, PASSWORD, args.command, str(args.count)]),
        "ftp_roundtrip": lambda: self_timed([args.roundtrip, "127.0.0.1", str(port), USER, PASSWORD,
                                             args.command, str(args.count)]),
    }
    if shutil.which("lftp"):
        clients["lftp"] = lambda: (lftp_wall(port, args.command, args.count) -
                                   lftp_wall(port, args.command, 0)) / args.count * 1e6
    else:
        print("lftp is not installed; comparing without it")
    try:
        times = {name: [] for name in clients}
        for _ in range(args.rounds):
            for name, run in clients.items():
                times[name].append(run())
    finally:
        server.terminate()
        server.wait()

    raw = statistics.median(times["raw_client.py"])
    print("%d x %s, median of %d rounds" % (args.count, args.command, args.rounds))
    for name, samples in times.items():
        median = statistics.median(samples)
        print("  %-14s %8.1f us per command  %5.2fx raw" % (name, median, median / raw))
    return 0


if __name__ == "__main__":
    sys.exit(main())
