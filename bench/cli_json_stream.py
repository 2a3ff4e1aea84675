#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""zefrun-cli run --json on a reply of 5,000,000 lines: peak resident memory and time.

One saved site at a loopback server (asyncio, 127.0.0.1) whose SITE BIG reply has
5,000,000 body lines. Runs zefrun-cli with --json and, in the same run, as text, which
writes each line as it comes and so is the floor; both outputs go to a file. Target:
--json stays under 50 MB resident. The JSON written is checked to be one whole object.

    cli_json_stream.py BUILD/zefrun-cli [--lines 5000000]
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from loopback_ftp import LoopbackFtp  # noqa: E402
from measured_run import measured_run  # noqa: E402


def run(cli, args, env, out_path):
    """Seconds taken and peak resident MiB of one zefrun-cli run, its output into out_path."""
    with open(out_path, "wb") as out:
        result = measured_run([cli] + args, env, stdout=out)
    if result.code != 0:
        sys.exit("zefrun-cli %s failed: %s" % (" ".join(args), result.err))
    return result.seconds, result.peak_mib


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("cli")
    parser.add_argument("--lines", type=int, default=5000000)
    options = parser.parse_args()

    server = LoopbackFtp(site_lines=lambda word: ("%s line %d" % (word, n) for n in range(options.lines)))
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, ZEFRUN_REGISTRY=os.path.join(home, "registry.db"))
        subprocess.run([options.cli, "site", "add", "big", "--host", "127.0.0.1", "--port", str(server.port),
                        "--user", "bench", "--security", "none", "--password-stdin"],
                       input=b"secret\n", env=env, check=True)
        out = os.path.join(home, "out")
        text_s, text_mb = run(options.cli, ["run", "big", "SITE BIG"], env, out)
        text_size = os.path.getsize(out)
        json_s, json_mb = run(options.cli, ["run", "--json", "big", "SITE BIG"], env, out)
        json_size = os.path.getsize(out)
        with open(out, "rb") as f:
            f.seek(max(0, json_size - 64))
            tail = f.read()
            f.seek(0)
            head = f.read(64)
        if not head.startswith(b'{"command":"SITE BIG","lines":["200- BIG line 0"') or \
                not tail.endswith(b'"200 Command Successful."],"code":200}\n'):
            sys.exit("the JSON is not one whole object: %r ... %r" % (head, tail))
        if options.lines <= 1000000:
            with open(out, encoding="utf-8") as f:
                assert len(json.load(f)["lines"]) == options.lines + 1
        print("%d lines: text %.2f s, %.1f MB resident (%d MB out); --json %.2f s, %.1f MB resident "
              "(%d MB out; target < 50 MB); --json/text time %.2fx"
              % (options.lines, text_s, text_mb, text_size >> 20, json_s, json_mb, json_size >> 20,
                 json_s / text_s))


if __name__ == "__main__":
    main()
