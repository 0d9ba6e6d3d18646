#!/usr/bin/env python3
# A loopback FTP server for the FTP download tests: the folder given, readable anonymously
# and by the user "maker" (password "secret"), no TLS; every command received is logged.
# Prints its port, then serves until killed.
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer

root, log = sys.argv[1], sys.argv[2]
authorizer = DummyAuthorizer()
authorizer.add_anonymous(root)
authorizer.add_user("maker", "secret", root, perm="elr")


class Handler(FTPHandler):
    def pre_process_command(self, line, cmd, arg):
        with open(log, "a") as f:
            f.write(line + "\n")
        return super().pre_process_command(line, cmd, arg)


Handler.authorizer = authorizer
logging.basicConfig(level=logging.CRITICAL)
server = FTPServer(("127.0.0.1", 0), Handler)
print(server.address[1], flush=True)
server.serve_forever()
