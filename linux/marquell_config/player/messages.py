"""Telling the player things, whether or not there is a terminal.

Everything is written to standard error. A player who started the launcher
from a file manager or a desktop entry has no terminal to read it in, so
then what needs reading (a warning, why it stopped) and the choice between
prefixes are also shown with the desktop's own dialog tool, zenity or
kdialog, which Steam and the game launchers use too.
"""

from __future__ import annotations

import os
import sys

from ..host import which

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Sequence, TextIO, Tuple

TITLE = "MarquellConfig"


class Messages:
    def __init__(self, stream: TextIO, tool: Optional[List[str]] = None) -> None:
        self.stream = stream
        self.tool = tool  # the dialog tool's command, when messages are shown
        self.failed = False  # whether a warning or refusal was given

    def info(self, text: str) -> None:
        self._write(text)

    def tell(self, text: str) -> None:
        """What was done at the player's request, shown in a dialog too."""
        self._write(text)
        self._show("info", text)

    def warn(self, text: str) -> None:
        self.failed = True
        self._write(text)
        self._show("warning", text)

    def refuse(self, text: str) -> None:
        self.failed = True
        self._write(text)
        self._show("error", text)

    def choose(self, text: str, options: Sequence[Tuple[str, str]]) -> Optional[str]:
        """Lets the player pick one of options, (value, description) pairs,
        in the dialog tool; None when there is no tool or nothing was
        picked."""
        if not self.tool:
            return None
        name = os.path.basename(self.tool[0])
        if name == "kdialog":
            command = self.tool + ["--title", TITLE, "--menu", text]
            for value, description in options:
                command += [value, "%s (%s)" % (value, description)]
        else:
            command = self.tool + ["--list", "--title", TITLE, "--text", text, "--width", "800", "--height", "300",
                                   "--column", "Prefix", "--column", "Kept by"]
            for value, description in options:
                command += [value, description]
        picked = _run(command)
        if picked is None:
            return None
        picked = picked.rstrip("\n")
        values = [value for value, _ in options]
        return picked if picked in values else None

    def _write(self, text: str) -> None:
        self.stream.write("marquell-config: %s\n" % text)
        self.stream.flush()

    def _show(self, kind: str, text: str) -> None:
        if not self.tool:
            return
        name = os.path.basename(self.tool[0])
        if name == "kdialog":
            option = {"info": "--msgbox", "warning": "--sorry", "error": "--error"}[kind]
            _run(self.tool + ["--title", TITLE, option, text])
        else:
            _run(self.tool + ["--" + kind, "--title", TITLE, "--no-markup", "--width", "600", "--text", text])


def _run(command: List[str]) -> Optional[str]:
    import subprocess  # only when a dialog is shown

    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              universal_newlines=True, check=False)
    except OSError:
        return None
    return done.stdout if done.returncode == 0 else None


def dialog_tool(env: Dict[str, str]) -> Optional[List[str]]:
    """The desktop's dialog tool: kdialog on KDE's desktop (a Steam Deck's),
    zenity elsewhere, whichever is there."""
    path = env.get("PATH")
    names = ["zenity", "kdialog"]
    if "KDE" in env.get("XDG_CURRENT_DESKTOP", "").upper():
        names.reverse()
    for name in names:
        found = which(name, path)
        if found:
            return [found]
    return None


def for_this_start(env: Dict[str, str], has_display: bool) -> Messages:
    """Messages on standard error, and in dialogs when the launcher was not
    started from a terminal and a display is there to show them on.
    MARQUELL_MESSAGES=terminal keeps them on standard error alone."""
    started_from_terminal = any(stream.isatty() for stream in (sys.stdin, sys.stderr) if stream is not None)
    tool = None
    if not started_from_terminal and has_display and env.get("MARQUELL_MESSAGES") != "terminal":
        tool = dialog_tool(env)
    return Messages(sys.stderr, tool)
