#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The floor for the round-trip comparison: a plain socket FTP client.

Logs in, sends one command N times reading each reply to its final line, logs off,
and prints the time per command, as ftp_roundtrip does.

    raw_client.py HOST PORT USER PASSWORD COMMAND N
"""
import socket
import sys
import time


def read_reply(reader):
    """Reads one reply; a line beginning with a blank or with '-' fourth goes on."""
    first = line = reader.readline()
    while line and (line[:1] == b" " or line[3:4] == b"-"):
        line = reader.readline()
    if not line:
        raise ConnectionError("connection closed")
    return int(first[:3] or 0)


def main():
    if len(sys.argv) != 7:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    host, port, user, password, command, count = sys.argv[1:]
    count = int(count)
    sock = socket.create_connection((host, int(port)))
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    reader = sock.makefile("rb", buffering=65536)

    def exchange(line):
        sock.sendall(line.encode("latin-1") + b"\r\n")
        return read_reply(reader)

    read_reply(reader)
    if exchange("USER " + user) == 331:
        exchange("PASS " + password)
    start = time.perf_counter()
    for _ in range(count):
        exchange(command)
    elapsed = time.perf_counter() - start
    exchange("QUIT")
    sock.close()
    print("raw_client: %d x %s: %.1f us per command (%.3f s)" % (count, command, elapsed / count * 1e6, elapsed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
