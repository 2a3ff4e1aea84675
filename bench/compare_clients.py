#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Side-by-side round trip, everything on one core: Zefrun's FTP client and zefrun-cli
against the raw client, the floor.

Starts bench/floor's compiled loopback server (BUILD/bench/loopback_server) and runs,
each pinned with taskset to the same core as the server, several rounds in turn of:
  raw_client      the floor: plain blocking socket calls, nothing else linked
  ftp_roundtrip   Zefrun's FTP client (TNMFTP), headless
  zefrun-cli      `zefrun-cli run SITE -` with N commands on standard input, a saved
                  site in a store of its own, replies to /dev/null; again with --json,
                  against the text run (target 1.5x)
  lftp            when installed: (time for N commands - time for none) / N
raw_client and ftp_roundtrip time their command loop themselves; zefrun-cli is timed
whole, start to exit, against the whole raw_client process with the same commands.
Prints the medians, and each client's ratio to the floor as the median of the ratios
of the rounds, each round's run against that round's floor, so a busy spell on a shared
machine weighs on both sides of a pair (targets: ftp_roundtrip 1.2x, zefrun-cli 1.3x).

    compare_clients.py BUILD [--count 5000] [--rounds 7] [--cpu N] [--command "SITE WHO"]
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

USER, PASSWORD, SITE = "bench", "bench-pw", "bench"
PER_COMMAND = re.compile(r"([0-9.]+) us per command")


def pinned(cpu, argv):
    return ["taskset", "-c", str(cpu), *argv]


def start_server(build, cpu):
    server = subprocess.Popen(pinned(cpu, [os.path.join(build, "bench", "loopback_server")]),
                              stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if not line.startswith("PORT "):
        server.kill()
        raise RuntimeError("loopback_server did not start")
    return server, int(line.split()[1])


def self_timed(argv):
    out = subprocess.run(argv, check=True, capture_output=True, text=True).stdout
    return float(PER_COMMAND.search(out).group(1))


def wall(argv, **kwargs):
    start = time.perf_counter()
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, **kwargs)
    return time.perf_counter() - start


def cli_environment(build, home, port):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
               ZEFRUN_REGISTRY=os.path.join(home, "registry.db"))
    # No password value deciphers to the empty password; the loopback server takes any.
    site = ("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\%s]\n"
            '"HostName"="127.0.0.1"\n"Port"="%d"\n"LogIn"="%s"\n' % (SITE, port, USER))
    subprocess.run([os.path.join(build, "zefrun-reg"), "import", "-"], input=site, text=True, env=env,
                   check=True, stdout=subprocess.DEVNULL)
    return env


def lftp_wall(cpu, port, command, count):
    with tempfile.NamedTemporaryFile("w", suffix=".lftp") as script:
        script.write("set cmd:fail-exit yes\nset ftp:ssl-allow no\n")
        script.write("open -u %s,%s -p %d 127.0.0.1\n" % (USER, PASSWORD, port))
        script.write("quote NOOP\n")  # logs in, also when count is 0
        script.write(("quote %s\n" % command) * count)
        script.write("quit\n")
        script.flush()
        return wall(pinned(cpu, ["lftp", "-f", script.name]))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="the build directory")
    parser.add_argument("--count", type=int, default=5000)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--cpu", type=int, default=max(os.sched_getaffinity(0)))
    parser.add_argument("--command", default="SITE WHO")
    args = parser.parse_args()
    bench = os.path.join(args.build, "bench")
    server, port = start_server(args.build, args.cpu)
    login = ["127.0.0.1", str(port), USER, PASSWORD, args.command, str(args.count)]
    raw = pinned(args.cpu, [os.path.join(bench, "raw_client"), *login])
    commands = (args.command + "\n") * args.count
    try:
        with tempfile.TemporaryDirectory() as home:
            env = cli_environment(args.build, home, port)
            cli = pinned(args.cpu, [os.path.join(args.build, "zefrun-cli"), "run", SITE, "-"])
            json_cli = pinned(args.cpu, [os.path.join(args.build, "zefrun-cli"), "run", "--json", SITE, "-"])
            clients = {
                "raw_client": lambda: self_timed(raw),
                "ftp_roundtrip": lambda: self_timed(
                    pinned(args.cpu, [os.path.join(bench, "ftp_roundtrip"), *login])),
                "raw_client whole": lambda: wall(raw) * 1e3,
                "zefrun-cli whole": lambda: wall(cli, input=commands.encode(), env=env) * 1e3,
                "zefrun-cli --json": lambda: wall(json_cli, input=commands.encode(), env=env) * 1e3,
            }
            if shutil.which("lftp"):
                clients["lftp"] = lambda: (lftp_wall(args.cpu, port, args.command, args.count) -
                                           lftp_wall(args.cpu, port, args.command, 0)) / args.count * 1e6
            times = {name: [] for name in clients}
            for _ in range(args.rounds):
                for name, run in clients.items():
                    times[name].append(run())
    finally:
        server.terminate()
        server.wait()

    print("%d x %s, all on CPU %d, median of %d rounds" % (args.count, args.command, args.cpu, args.rounds))
    rows = [("raw_client", "us per command", "raw_client"), ("ftp_roundtrip", "us per command", "raw_client"),
            ("lftp", "us per command", "raw_client"), ("raw_client whole", "ms", "raw_client whole"),
            ("zefrun-cli whole", "ms", "raw_client whole"), ("zefrun-cli --json", "ms", "zefrun-cli whole")]
    for name, unit, floor in rows:
        if name in times:
            samples = times[name]
            ratio = statistics.median(t / f for t, f in zip(samples, times[floor]))
            print("  %-17s %8.1f %-15s (%.1f-%.1f)  %5.2fx the floor" % (
                name, statistics.median(samples), unit, min(samples), max(samples), ratio))
    return 0


if __name__ == "__main__":
    sys.exit(main())
