#!/usr/bin/python3
"""An FTPS server (pyftpdlib's TLS handler) for interop tests.

One temporary user; a plain login is refused; SITE commands are answered as glftpd
answers them: "200-" body lines, a bare "200-", then "200 Command Successful.". Listens
on 127.0.0.1 and prints "PORT <n>" on stdout once it accepts connections. The session
log (every command received) goes to stderr.

    tls_site_server.py --user bob --password secret --cert server.pem
"""
import argparse
import logging
import sys
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class SiteHandler(TLS_FTPHandler):
    banner = "zefrun.test (glFTPd 2.x Linux+TLS) ready."
    tls_control_required = True

    def pre_process_command(self, line, cmd, arg):
        sys.stderr.write("COMMAND %s %s\n" % ("TLS" if self._ssl_established else "CLEAR", cmd))
        sys.stderr.flush()
        if cmd == "SITE" and self.authenticated:
            body = "".join("200- %s line %d\r\n" % (arg.split(" ")[0].upper(), n + 1) for n in range(3))
            self.push(body + "200-\r\n")
            self.respond("200 Command Successful.")
            return
        super().pre_process_command(line, cmd, arg)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--cert", required=True, help="PEM file holding the certificate and its key")
    args = parser.parse_args()

    logging.basicConfig(level=logging.WARNING)
    with tempfile.TemporaryDirectory() as home:
        authorizer = DummyAuthorizer()
        authorizer.add_user(args.user, args.password, home, perm="elr")
        SiteHandler.authorizer = authorizer
        SiteHandler.certfile = args.cert
        server = FTPServer(("127.0.0.1", 0), SiteHandler)
        print("PORT %d" % server.address[1], flush=True)
        try:
            server.serve_forever(handle_exit=True)
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
