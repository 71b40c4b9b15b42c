"""Whether there is a display to show the dialog on.

Wine draws on an X display (XWayland on a Wayland desktop). Without one,
Wine would end at once, and with WINEDEBUG=-all without a word.
"""

from __future__ import annotations

import re
import socket
from typing import Dict, Optional

_DISPLAY = re.compile(r"^(?P<host>[^:]*):(?P<number>\d+)(?:\.\d+)?$")


def _connects(address, family: int) -> bool:
    try:
        with socket.socket(family, socket.SOCK_STREAM) as connection:
            connection.settimeout(2)
            connection.connect(address)
        return True
    except OSError:
        return False


def reachable(display: str) -> bool:
    """Whether an X server listens at DISPLAY's address."""
    match = _DISPLAY.match(display)
    if match is None:
        # Forms that this check does not know (a launchd socket path, say)
        # are left for Wine to try.
        return True
    host, number = match.group("host"), int(match.group("number"))
    if host in ("", "unix"):
        path = "/tmp/.X11-unix/X%d" % number
        return _connects(path, socket.AF_UNIX) or _connects("\0" + path, socket.AF_UNIX)
    return _connects((host, 6000 + number), socket.AF_INET)


def problem(env: Dict[str, str]) -> Optional[str]:
    """Why the dialog could not be shown, or None when a display is there."""
    display = env.get("DISPLAY", "")
    if not display:
        if env.get("WAYLAND_DISPLAY"):
            return (
                "Wine needs an X display, and only a Wayland one is there (DISPLAY is not set). "
                "Start it from a desktop session with XWayland, which sets DISPLAY."
            )
        return "There is no display to show the dialog on (DISPLAY is not set). Start it from your desktop session."
    if not reachable(display):
        return "The display %s (DISPLAY) does not answer. Start it from your desktop session." % display
    return None
