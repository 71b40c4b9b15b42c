"""X displays that a case holds itself, so that no other program on this
machine decides what the launcher finds there: one where nothing answers
(its addresses taken by the case, which accepts no connection: any X server
that another program starts meanwhile takes another number), and one whose
host takes no new connection and never answers (its queue of connections
full), as a hung X server's host or one behind a firewall that drops what
reaches it.

A display N is reached at the local socket /tmp/.X11-unix/XN (as a file
and in the abstract namespace) and at TCP port 6000 + N.
"""

import os
import socket

SOCKETS = "/tmp/.X11-unix"
# Where the search for a free number begins: far from the usual ones (0 and
# up for desktops and Xvfb, 10 and up for ssh -X).
FIRST = 2000


def _local_socket(number):
    return os.path.join(SOCKETS, "X%d" % number)


class Held:
    """A display number that no X server here serves, and whose addresses
    this process holds: its local sockets and its TCP port bound and not
    listening (a connection is refused at once), or, with silent, its TCP
    port listening with its queue of connections full (a connection waits
    for ever)."""

    def __init__(self, silent=False):
        self.sockets = []
        self.path = None
        for number in range(FIRST, 6000):
            if self._take(number, silent):
                self.number = number
                return
            self.close()
        raise RuntimeError("no free display number here")

    def _take(self, number, silent):
        if os.path.lexists(_local_socket(number)) or os.path.exists("/tmp/.X%d-lock" % number):
            return False
        try:
            tcp = self._bound(socket.AF_INET, ("127.0.0.1", 6000 + number))
            self._bound(socket.AF_UNIX, "\0" + _local_socket(number))
            if os.path.isdir(SOCKETS):
                self._bound(socket.AF_UNIX, _local_socket(number))
                self.path = _local_socket(number)
        except OSError:
            return False
        if silent:
            tcp.listen(0)
            # The one connection that a queue of none holds; the next waits.
            self._bound(socket.AF_INET, None).connect(("127.0.0.1", 6000 + number))
        return True

    def _bound(self, family, address):
        made = socket.socket(family, socket.SOCK_STREAM)
        self.sockets.append(made)
        if address is not None:
            made.bind(address)
        return made

    def close(self):
        for made in self.sockets:
            made.close()
        self.sockets = []
        if self.path:
            os.remove(self.path)
            self.path = None
