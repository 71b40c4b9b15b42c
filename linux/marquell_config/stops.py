"""A start stopped by a signal that can be caught: SIGTERM (a desktop's
session or a game launcher ending it), SIGHUP (its terminal closed), SIGINT
(Ctrl-C). Each ends the start as an exception (Stopped, or Python's own
KeyboardInterrupt), so that what it made is cleared on the way out (its
scratch folder, a part file, the program's copy in the prefix); then it
ends by that signal, as a shell then tells it. A signal that the start was
given ignored (nohup) stays ignored."""

from __future__ import annotations

import os

# The C library's signals, which the signal module wraps in enum's types:
# its import, with enum's, would cost every start several milliseconds.
try:
    import _signal as signal  # type: ignore[import]
except ImportError:
    import signal

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from types import FrameType
    from typing import NoReturn, Optional

SIGINT = signal.SIGINT
_CAUGHT = (signal.SIGTERM, signal.SIGHUP)


class Stopped(BaseException):
    """The start was sent the signal number."""

    def __init__(self, number: int) -> None:
        super().__init__(number)
        self.number = number


def catch() -> None:
    """SIGTERM and SIGHUP end the start as a Stopped from here on (SIGINT
    already ends it as a KeyboardInterrupt)."""
    for number in _CAUGHT:
        if signal.getsignal(number) is not signal.SIG_IGN:
            signal.signal(number, _stopped)


def _stopped(number: int, frame: Optional[FrameType]) -> None:
    # Once: what clears up on the way out is not cut short by another.
    for caught in _CAUGHT + (SIGINT,):
        signal.signal(caught, signal.SIG_IGN)
    raise Stopped(number)


def end_by(number: int) -> NoReturn:
    """Ends this process by the signal number, as it would have ended
    without a handler."""
    signal.signal(number, signal.SIG_DFL)
    os.kill(os.getpid(), number)
    os._exit(128 + number)  # (were it blocked)
