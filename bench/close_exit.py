#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""From the close to the end of the process: zefrun idle, and zefrun waiting for a greeting.

Starts an Xvfb of its own (no window manager) and, on 127.0.0.1, a server that accepts
and never says a word. Each round starts zefrun with a store of its own, once left idle
and once logged in to the silent server with the keyboard (xdotool), sends SIGTERM as a
desktop session does, and times until the process has ended: a pidfd of the process
becomes readable the moment it exits, so the figure is not rounded up to a polling
interval. Prints the median and the worst of each (target: the process ends within 2 s
of the close).

    close_exit.py BUILD/zefrun BUILD/zefrun-reg [--rounds 5]
"""
import argparse
import os
import select
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PAST_THE_SPLASH_S = 4.5  # the splash stays 2 s after the window shows
BOUND_S = 30


def start_display():
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return xvfb, ":" + xvfb.stdout.readline().strip()


class SilentServer:
    """Accepts every connection and keeps it open without a word."""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.accepted = threading.Event()
        self.held = []
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            connection, _ = self.listener.accept()
            self.held.append(connection)
            self.accepted.set()


def store_site(reg_tool, env, port):
    text = ("Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Kolvenbra\\SiTES\\A]\n"
            f'"HostName"="127.0.0.1"\n"Port"="{port}"\n"LogIn"="bench"\n')
    subprocess.run([reg_tool, "import", "-"], input=text, text=True, env=env, check=True,
                   stdout=subprocess.DEVNULL)


def keys(env, *args):
    subprocess.run(["xdotool", *args], env=env, check=True)


def one_close(zefrun, reg_tool, display, server, log_in):
    with tempfile.TemporaryDirectory() as home:
        os.chmod(home, 0o700)
        env = dict(os.environ, QT_QPA_PLATFORM="xcb", DISPLAY=display, HOME=home, XDG_RUNTIME_DIR=home,
                   XDG_CONFIG_HOME=os.path.join(home, "config"),
                   ZEFRUN_REGISTRY=os.path.join(home, "registry.db"))
        store_site(reg_tool, env, server.port)
        program = subprocess.Popen([zefrun], env=env, stderr=subprocess.DEVNULL)
        time.sleep(PAST_THE_SPLASH_S)
        if log_in:
            server.accepted.clear()
            # NEW, the site's name, then LOGiN: first in the tab order, four back from SiteName.
            keys(env, "key", "alt+n")
            keys(env, "type", "A")
            keys(env, "key", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space")
            if not server.accepted.wait(BOUND_S):
                program.kill()
                raise RuntimeError("zefrun did not connect")
        return ending_after_sigterm(program)


def ending_after_sigterm(program):
    """Seconds from SIGTERM until the process has exited, told by its pidfd."""
    pidfd = os.pidfd_open(program.pid)
    try:
        ended = select.poll()
        ended.register(pidfd, select.POLLIN)
        start = time.perf_counter()
        program.send_signal(signal.SIGTERM)
        if not ended.poll(BOUND_S * 1000):
            program.kill()
            raise RuntimeError("zefrun did not end after SIGTERM")
        elapsed = time.perf_counter() - start
    finally:
        os.close(pidfd)
    program.wait()
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("zefrun")
    parser.add_argument("reg_tool")
    parser.add_argument("--rounds", type=int, default=5)
    args = parser.parse_args()
    xvfb, display = start_display()
    server = SilentServer()
    try:
        for name, log_in in (("idle", False), ("awaiting the greeting", True)):
            times = [one_close(args.zefrun, args.reg_tool, display, server, log_in) for _ in range(args.rounds)]
            print(f"close_exit: {name}: median {statistics.median(times) * 1000:.0f} ms, "
                  f"worst {max(times) * 1000:.0f} ms over {args.rounds} closes")
    finally:
        xvfb.terminate()
        xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
