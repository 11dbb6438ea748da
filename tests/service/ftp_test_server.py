"""A loopback FTP server for the update tests and the demo.

usage: /usr/bin/python3 ftp_test_server.py [--until-eof] ROOT USER PASSWORD [PORT]

Serves ROOT to USER on 127.0.0.1 (PORT, or a free one), with upload rights, and writes the
port it listens on as one line to standard output. A file with a marker file NAME.akad beside
it stalls: its first 1000 bytes are sent, then nothing at all (the whole server stops). It stops on SIGTERM, and with --until-eof
also when its standard input closes, so it never outlives the test that started it.
"""
import logging
import os
import signal
import sys
import threading

import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class Stalling:
    """A file that gives 1000 bytes, then never another."""

    def __init__(self, f):
        self._f = f
        self._sent = False
        self.name = f.name
        self.closed = False

    def read(self, size=-1):
        if self._sent:
            while True:
                time.sleep(60)
        self._sent = True
        return self._f.read(1000)

    def close(self):
        self.closed = True
        self._f.close()

    def __getattr__(self, name):
        return getattr(self._f, name)


class StallingFS(AbstractedFS):
    def open(self, filename, mode):
        f = super().open(filename, mode)
        if "r" in mode and os.path.exists(filename + ".akad"):
            return Stalling(f)
        return f


def main():
    args = sys.argv[1:]
    until_eof = bool(args) and args[0] == "--until-eof"
    if until_eof:
        args = args[1:]
    root, user, password = args[0:3]
    port = int(args[3]) if len(args) > 3 else 0
    logging.basicConfig(level=logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmw")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.abstracted_fs = StallingFS
    handler.use_sendfile = False  # the stalling files are read through their objects
    # A wrong password is answered at once, not after the default three seconds.
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", port), handler)
    print(server.socket.getsockname()[1], flush=True)
    signal.signal(signal.SIGTERM, lambda *_: os._exit(0))
    if until_eof:
        def watch_stdin():
            sys.stdin.read()
            os._exit(0)
        threading.Thread(target=watch_stdin, daemon=True).start()
    # A short poll: pyftpdlib runs its delayed calls (closing a data channel) only between polls.
    server.serve_forever(timeout=0.02)


if __name__ == "__main__":
    main()
