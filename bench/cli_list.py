#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""zefrun-cli list over many saved sites, against its floor: one sqlite3 query that prints the same table.

Imports SITES saved sites into a store of its own with zefrun-reg (host, port, login, an
enciphered-looking password, a Security value on most), then runs, in turn and ROUNDS
times each, `zefrun-cli list` and the sqlite3 command-line program with one query that
prints the same lines from the same file. Both outputs are checked to be the same table
first. Prints the median time of each and the median of the ratios taken round by round
(target: within 1.5 of the floor).

    cli_list.py BUILD/zefrun-cli BUILD/zefrun-reg [--sites 10000] [--rounds 15]
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

SECURITIES = ["None", "Explicit", "Implicit", None]


def fold(name):
    """The store's folded form of an ASCII value or key name, as a blob literal."""
    return "X'" + name.upper().encode("utf-16-be").hex() + "'"


def reg_file(sites):
    rng = random.Random(23)
    lines = ["REGEDIT4", ""]
    for n in range(sites):
        lines.append(f"[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\site {n:05d}]")
        lines.append(f'"HostName"="ftp{n}.example.net"')
        lines.append(f'"Port"="{rng.choice([21, 2121, 990, 40000 + n % 1000])}"')
        lines.append(f'"LogIn"="op{n % 97}"')
        password = bytes(rng.randrange(256) for _ in range(48)) + b"\0"
        lines.append('"PassWord"=hex(1):' + ",".join(f"{b:02x}" for b in password))
        security = SECURITIES[n % len(SECURITIES)]
        if security:
            lines.append(f'"Security"="{security}"')
        lines.append("")
    return "\r\n".join(lines) + "\r\n"


def floor_query():
    def text(ident, default):
        return (f"coalesce((SELECT CAST(substr(data, 1, length(data) - 1) AS TEXT) FROM key_values"
                f" WHERE key_id = s.id AND fold = {fold(ident)}), '{default}')")

    security = (f"CASE WHEN NOT EXISTS (SELECT 1 FROM key_values WHERE key_id = s.id) THEN 'Explicit'"
                f" ELSE {text('Security', 'None')} END")
    sites_key = (f"(SELECT id FROM keys WHERE fold = {fold('SiTES')} AND parent ="
                 f" (SELECT id FROM keys WHERE parent = 1 AND fold = {fold('Kolvenbra')}))")
    return (f"SELECT CAST(s.name AS TEXT), {text('HostName', '')}, {text('Port', '21')}, {text('LogIn', '')},"
            f" {security} FROM keys s WHERE s.parent = {sites_key} ORDER BY s.fold;")


def timed(command, env):
    start = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("reg")
    parser.add_argument("--sites", type=int, default=10000)
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as folder:
        store = os.path.join(folder, "registry.db")
        env = dict(os.environ, ZEFRUN_REGISTRY=store)
        subprocess.run([args.reg, "import", "-"], input=reg_file(args.sites).encode("cp1252"), env=env,
                       check=True)
        cli = [args.cli, "list"]
        floor = ["sqlite3", "-readonly", "-tabs", store, floor_query()]
        listed = subprocess.run(cli, env=env, capture_output=True, check=True).stdout
        queried = subprocess.run(floor, env=env, capture_output=True, check=True).stdout
        if listed != queried or listed.count(b"\n") != args.sites:
            sys.exit("zefrun-cli list and the sqlite3 query do not print the same table")

        times = {"list": [], "floor": []}
        ratios = []
        for _ in range(args.rounds):
            a = timed(cli, env)
            b = timed(floor, env)
            times["list"].append(a)
            times["floor"].append(b)
            ratios.append(a / b)
        print(f"{args.sites} sites, {args.rounds} rounds")
        for name, values in times.items():
            print(f"  {name:6} median {statistics.median(values) * 1000:7.1f} ms"
                  f"  (min {min(values) * 1000:.1f}, max {max(values) * 1000:.1f})")
        ratio = statistics.median(ratios)
        print(f"  list / floor: median {ratio:.2f} (target at most 1.5)")
        return 0 if ratio <= 1.5 else 1


if __name__ == "__main__":
    sys.exit(main())
