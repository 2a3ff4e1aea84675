#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A local FTP server for round-trip comparisons and interop tests.

pyftpdlib with one temporary user and a SITE handler that answers every SITE command
as glftpd does: "200-" body lines, a bare "200-", then "200 Command Successful.".
Listens on 127.0.0.1; prints "PORT <n>" on stdout once it accepts connections.
With --cert it speaks FTPS (explicit AUTH TLS) and refuses a plain login, and writes
every command it receives to stderr as "COMMAND TLS|CLEAR <command>". A SITE command
named with --hang gets no reply at all, for time-out tests. With --replies the SITE
commands that the file names get the body lines it gives them: a line "[WORD]" starts
the body of SITE WORD, up to the next such line; "#" lines are skipped, and "\\e" in a
body stands for the escape character of glftpd's colour codes.

    site_server.py --user bob --password secret [--port 0] [--lines 5] [--cert server.pem]
                   [--hang WORD]... [--replies FILE]
"""
import argparse
import logging
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def site_handler(base):
    class SiteHandler(base):
        banner = "zefrun-site (glFTPd 2.x Linux+TLS) ready."
        body_lines = 5
        replies = {}
        log_commands = False
        hang = frozenset()

        def pre_process_command(self, line, cmd, arg):
            if self.log_commands:
                secure = "TLS" if getattr(self, "_ssl_established", False) else "CLEAR"
                sys.stderr.write("COMMAND %s %s\n" % (secure, cmd))
                sys.stderr.flush()
            if cmd == "SITE" and self.authenticated:
                self.answer_site(arg)
                return
            super().pre_process_command(line, cmd, arg)

        def answer_site(self, arg):
            word = arg.split(" ")[0].upper()
            if word in self.hang:
                return
            lines = self.replies.get(word) or ["%s line %d" % (word, n + 1) for n in range(self.body_lines)]
            body = "".join("200- %s\r\n" % line for line in lines)
            self.push(body + "200-\r\n")
            self.respond("200 Command Successful.")

    return SiteHandler


def read_replies(path):
    replies = {}
    lines = None
    with open(path, encoding="utf-8") as text:
        for line in text.read().splitlines():
            if line.startswith("#"):
                continue
            if line.startswith("[") and line.endswith("]"):
                lines = replies.setdefault(line[1:-1].upper(), [])
            elif lines is not None:
                lines.append(line.replace("\\e", "\x1b"))
    return replies


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--lines", type=int, default=5, help="body lines of each SITE reply")
    parser.add_argument("--cert", help="PEM file holding the certificate and its key: serve FTPS")
    parser.add_argument("--replies", help="file of SITE reply bodies, [WORD] before each")
    parser.add_argument("--hang", action="append", default=[], help="a SITE command left unanswered")
    args = parser.parse_args()

    if args.cert:
        from pyftpdlib.handlers import TLS_FTPHandler

        handler = site_handler(TLS_FTPHandler)
        handler.certfile = args.cert
        handler.tls_control_required = True
        handler.log_commands = True
    else:
        handler = site_handler(FTPHandler)

    logging.basicConfig(level=logging.WARNING)
    with tempfile.TemporaryDirectory() as home:
        authorizer = DummyAuthorizer()
        authorizer.add_user(args.user, args.password, home, perm="elr")
        handler.authorizer = authorizer
        handler.body_lines = args.lines
        handler.hang = frozenset(word.upper() for word in args.hang)
        if args.replies:
            handler.replies = read_replies(args.replies)
        server = FTPServer(("127.0.0.1", args.port), handler)
        print("PORT %d" % server.address[1], flush=True)
        try:
            server.serve_forever(handle_exit=True)
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
