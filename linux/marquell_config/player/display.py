"""Whether there is a display to show the dialog on.

Wine draws on an X display (XWayland on a Wayland desktop). Without one,
Wine would end at once, and with WINEDEBUG=-all without a word.
"""

from __future__ import annotations

# The C module that socket wraps; socket itself brings enum with it, a
# noticeable part of a start.
try:
    import _socket as sockets
except ImportError:
    import socket as sockets  # type: ignore[no-redef]

from .language import _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Optional, Tuple, Union


def _connects(address: Union[str, Tuple[str, int]], family: int) -> bool:
    try:
        connection = sockets.socket(family, sockets.SOCK_STREAM)
    except OSError:
        return False
    try:
        connection.settimeout(2)
        connection.connect(address)
        return True
    except OSError:
        return False
    finally:
        connection.close()


def reachable(display: str) -> bool:
    """Whether an X server listens at DISPLAY's address."""
    host, colon, rest = display.rpartition(":")
    digits = rest.split(".", 1)[0]
    if not colon or not digits.isdigit() or "/" in host:
        # Forms that this check does not know (a launchd socket path, say)
        # are left for Wine to try.
        return True
    number = int(digits)
    if host in ("", "unix"):
        path = "/tmp/.X11-unix/X%d" % number
        return _connects(path, sockets.AF_UNIX) or _connects("\0" + path, sockets.AF_UNIX)
    return _connects((host, 6000 + number), sockets.AF_INET)


def problem(env: Dict[str, str]) -> Optional[str]:
    """Why the dialog could not be shown, or None when a display is there."""
    display = env.get("DISPLAY", "")
    if not display:
        if env.get("WAYLAND_DISPLAY"):
            return _("Wine needs an X display, and only a Wayland one is there (DISPLAY is not set). Start it from a "
                     "desktop session with XWayland, which sets DISPLAY.")
        return _("There is no display to show the dialog on (DISPLAY is not set). Start it from your desktop "
                 "session.")
    if not reachable(display):
        return _("The display %(display)s (DISPLAY) does not answer. Start it from your desktop session.") % {
            "display": display}
    return None
