#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""zefrun-reg import and export of .reg files that are costly for their size: deep keys
and large values. Time and peak memory of the real program on a store of its own.

Files and stores:
  deep       keys to the deepest level, 512, in chains side by side
  too deep   a key 100,000 levels deep (200 KB): refused at its 513th level
  old deep   a store holding a chain 3,000 levels deep, as one made before the limit
  string     one value of 16 MiB (the most a value holds) in quotes
  hex        one value of 16 MiB as hex: bytes

The floors, measured in the same run: starting the program (zefrun-reg --version), and
copying the file the program reads or writes (cat into the same kind of target).
Targets: import within 3x the file's size in memory; export in time linear in its output
(the old deep store's export took 17.8 s before, and a 100,000-level one never ended).

    reg_files.py BUILD/zefrun-reg [--rounds 3]
"""
import argparse
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from measured_run import measured_run  # noqa: E402

MAX_DEPTH = 512
MAX_VALUE = 16 << 20
HEADER = "Windows Registry Editor Version 5.00\n\n"


def run(command, env, stdin=None):
    """Seconds, peak resident MiB, exit code and standard error of one run."""
    seconds, peak_mib, code, _, err = measured_run(command, env, stdin)
    return seconds, peak_mib, code, err


def deep_file(path, chains):
    with open(path, "w") as out:
        out.write(HEADER)
        for chain in range(chains):
            key = "HKEY_CURRENT_USER\\c%d" % chain
            for _ in range(MAX_DEPTH - 1):
                key += "\\k"
                out.write("[%s]\n\"v\"=\"x\"\n\n" % key)


def too_deep_file(path):
    with open(path, "w") as out:
        out.write(HEADER + "[HKEY_CURRENT_USER" + "\\k" * 100000 + "]\n")


def string_file(path):
    with open(path, "w") as out:
        out.write(HEADER + "[HKEY_CURRENT_USER\\big]\n\"v\"=\"" + "s" * (MAX_VALUE - 1) + "\"\n")


def hex_file(path):
    with open(path, "w") as out:
        out.write(HEADER + "[HKEY_CURRENT_USER\\big]\n\"v\"=hex:")
        line = ",".join(["ab"] * 25)
        for i in range(MAX_VALUE // 25):
            out.write(line + ",\\\n  ")
        out.write(",".join(["ab"] * (MAX_VALUE % 25)) + "\n")


def old_deep_store(store, zefrun_reg, env, depth):
    """A chain deeper than the limit, written past the program as an old store holds it."""
    subprocess.run([zefrun_reg, "add", "HKCU\\old"], env=env, check=True)
    db = sqlite3.connect(store)
    parent = db.execute("SELECT id FROM keys WHERE fold = ?", ("OLD".encode("utf-16-be"),)).fetchone()[0]
    for _ in range(depth - 1):
        parent = db.execute("INSERT INTO keys(parent, name, fold) VALUES(?, ?, ?)",
                            (parent, b"k", "K".encode("utf-16-be"))).lastrowid
    db.commit()
    db.close()


def median(rounds, measure):
    results = [measure() for _ in range(rounds)]
    return (statistics.median(r[0] for r in results), max(r[1] for r in results))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("zefrun_reg")
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    zefrun_reg = os.path.abspath(args.zefrun_reg)

    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, ZEFRUN_REGISTRY=os.path.join(work, "store.db"))
        start, start_rss = median(args.rounds, lambda: run([zefrun_reg, "--version"], env))[:2]
        print("floor: start %.3f s, %.1f MiB resident" % (start, start_rss))
        print("%-9s %-6s %10s %9s %9s %11s %9s" %
              ("file", "step", "bytes", "time s", "floor s", "peak MiB", "peak/size"))

        def report(name, step, size, seconds, floor, rss):
            print("%-9s %-6s %10d %9.3f %9.3f %11.1f %9.2f" % (name, step, size, seconds, floor, rss,
                                                              rss / (size / 2**20)))

        def copy_floor(path):
            def measure():
                with open(path, "rb") as source:
                    return run(["cat"], env, stdin=source)
            return median(args.rounds, measure)[0]

        files = [("deep", lambda p: deep_file(p, 4)), ("string", string_file), ("hex", hex_file)]
        for name, make in files:
            source = os.path.join(work, name + ".reg")
            make(source)
            size = os.path.getsize(source)

            def import_once():
                if os.path.exists(env["ZEFRUN_REGISTRY"]):
                    os.remove(env["ZEFRUN_REGISTRY"])
                seconds, rss, code, err = run([zefrun_reg, "import", source], env)
                assert code == 0, err
                return seconds, rss
            seconds, rss = median(args.rounds, import_once)
            report(name, "import", size, seconds, copy_floor(source), rss)

            exported = os.path.join(work, name + ".out.reg")

            def export_once():
                seconds, rss, code, err = run([zefrun_reg, "export", "HKCU", exported], env)
                assert code == 0, err
                return seconds, rss
            seconds, rss = median(args.rounds, export_once)
            report(name, "export", os.path.getsize(exported), seconds, copy_floor(exported), rss)

        source = os.path.join(work, "too-deep.reg")
        too_deep_file(source)
        seconds, rss, code, err = run([zefrun_reg, "import", source], env)
        assert code == 2 and "512 levels deep" in err, err
        report("too deep", "import", os.path.getsize(source), seconds, copy_floor(source), rss)

        os.remove(env["ZEFRUN_REGISTRY"])
        old_deep_store(env["ZEFRUN_REGISTRY"], zefrun_reg, env, 3000)
        exported = os.path.join(work, "old.out.reg")

        def export_old():
            seconds, rss, code, err = run([zefrun_reg, "export", "HKCU\\old", exported], env)
            assert code == 0, err
            return seconds, rss
        seconds, rss = median(args.rounds, export_old)
        report("old deep", "export", os.path.getsize(exported), seconds, copy_floor(exported), rss)


if __name__ == "__main__":
    main()
