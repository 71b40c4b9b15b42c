"""A window that says that the launcher is busy, with Cancel, for work that
the player waits for (the search of the home): shown by the desktop's
dialog tool, and only where the work lasts more than MOMENT, so that work
done in a moment shows nothing.

- zenity: --progress --pulsate --auto-close, its text as Pango markup
  (zenity 3.44's progress.c sets it so; there is no --no-markup for it),
  reading its standard input: the launcher closes it when the work is
  done, and zenity then closes itself (--auto-close at the end of its
  input). Cancel, Escape and the close box end it (status 1): the work
  stops.
- kdialog: --progressbar TEXT 0 (no steps: a busy bar), which starts its
  progress helper and prints the helper's D-Bus name and object
  ("org.kde.kdialog-PID /ProgressDialog"); the launcher asks it over
  D-Bus (dbus-send) whether it was cancelled, every POLL seconds, and
  closes it. Without dbus-send, whose answer alone tells a Cancel, no
  window is shown.
- xmessage, which can show no progress: none (the line on the terminal
  alone says it).
"""

from __future__ import annotations

import os
import time

from ..host import which
from .messages import TITLE

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    import subprocess
    from typing import List, Optional

# How long work may last before its window is shown, in seconds: the time
# that a player does not notice as a wait.
MOMENT = 0.5
# How often a kdialog's Cancel is asked for, in seconds (each ask starts a
# program).
POLL = 0.5


class Progress:
    """The window of one piece of work: going() as it goes on, close() at
    its end."""

    def __init__(self, tool: Optional[List[str]], text: str) -> None:
        self.tool = tool
        self.text = text
        self.begun = time.monotonic()
        self.window: Optional[_Window] = None
        self.cancelled = False

    def going(self) -> bool:
        """Whether the work may go on (not where the player pressed Cancel);
        shows the window once the work has lasted a moment."""
        if self.cancelled:
            return False
        if self.window is None:
            if self.tool and time.monotonic() - self.begun >= MOMENT:
                self.window = _opened(self.tool, self.text)
                if self.window is None:
                    self.tool = None  # it could not be shown: not asked again
            return True
        self.cancelled = self.window.cancelled()
        return not self.cancelled

    def close(self) -> None:
        if self.window is not None:
            self.window.close()
            self.window = None


class _Window:
    def cancelled(self) -> bool:
        return False

    def close(self) -> None:
        pass


def _opened(tool: List[str], text: str) -> Optional[_Window]:
    name = os.path.basename(tool[0])
    if name == "zenity":
        return _Zenity.opened(tool, text)
    if name == "kdialog":
        return _Kdialog.opened(tool, text)
    return None


class _Zenity(_Window):
    def __init__(self, process: subprocess.Popen[bytes]) -> None:
        self.process = process

    @classmethod
    def opened(cls, tool: List[str], text: str) -> Optional[_Window]:
        import subprocess

        markup = text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
        try:
            return cls(subprocess.Popen(tool + ["--progress", "--pulsate", "--auto-close", "--title", TITLE, "--text",
                                                markup], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL))
        except OSError:
            return None

    def cancelled(self) -> bool:
        # Before its input ends, it ends with status 1 only where the
        # player ended it (Cancel, Escape, the close box); any other end is
        # its own failure, and the work goes on without it.
        return self.process.poll() == 1

    def close(self) -> None:
        import subprocess

        try:
            if self.process.stdin is not None:
                self.process.stdin.close()  # the end of its input: it closes itself
            self.process.wait(2)
        except (OSError, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()


class _Kdialog(_Window):
    def __init__(self, dbus_send: str, service: str, path: str) -> None:
        self.dbus_send = dbus_send
        self.service = service
        self.path = path
        self.asked = time.monotonic()

    @classmethod
    def opened(cls, tool: List[str], text: str) -> Optional[_Window]:
        import subprocess

        dbus_send = which("dbus-send")
        if dbus_send is None:
            return None
        try:
            done = subprocess.run(tool + ["--title", TITLE, "--progressbar", text, "0"], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True,
                                  timeout=10)
        except (OSError, subprocess.TimeoutExpired):
            return None
        reference = done.stdout.split()
        if done.returncode != 0 or len(reference) != 2:
            return None
        return cls(dbus_send, reference[0], reference[1])

    def _call(self, method: str) -> Optional[str]:
        import subprocess

        try:
            done = subprocess.run([self.dbus_send, "--session", "--print-reply", "--dest=" + self.service, self.path,
                                   "org.kde.kdialog.ProgressDialog." + method], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, universal_newlines=True,
                                  timeout=5)
        except (OSError, subprocess.TimeoutExpired):
            return None
        return done.stdout if done.returncode == 0 else None

    def cancelled(self) -> bool:
        if time.monotonic() - self.asked < POLL:
            return False
        self.asked = time.monotonic()
        answer = self._call("wasCancelled")
        # dbus-send prints the reply's value as "boolean true"; no answer
        # at all: the window was closed (its helper ended).
        return answer is None or answer.split()[-2:] == ["boolean", "true"]

    def close(self) -> None:
        self._call("close")
