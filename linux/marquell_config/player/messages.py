"""Telling the player things, whether or not there is a terminal.

Everything is written to standard error. A player who started the launcher
from a file manager or a desktop entry has no terminal to read it in, so
then what needs reading (a warning, why it stopped) and the choice between
prefixes are also shown with the desktop's own dialog tool, zenity or
kdialog, which Steam and the game launchers use too; without them, X's
xmessage shows what needs reading, where it is installed.
"""

from __future__ import annotations

import os
import sys

from ..host import which

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Sequence, TextIO, Tuple

TITLE = "MarquellConfig"


class Cancelled(Exception):
    """The player closed the dialog tool's choice without choosing."""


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
        in the dialog tool, the first one picked to begin with; None where
        there is no tool that can ask. Cancelled when the player closes it
        (Cancel, Escape, the close box)."""
        if not self.tool or _name(self.tool) == "xmessage":
            return None
        if _name(self.tool) == "kdialog":
            command = self.tool + ["--title", TITLE, "--radiolist", text]
            for index, (value, description) in enumerate(options):
                command += [value, "%s (%s)" % (value, description), "on" if index == 0 else "off"]
        else:
            command = self.tool + ["--list", "--radiolist", "--title", TITLE, "--text", text, "--width", "800",
                                   "--height", "300", "--column", "", "--column", "Prefix", "--column", "Kept by",
                                   "--print-column", "2"]
            for index, (value, description) in enumerate(options):
                command += ["TRUE" if index == 0 else "FALSE", value, description]
        values = [value for value, _ in options]
        for _ in range(3):
            answer = _ask(command)
            if answer is None:
                return None  # the tool did not run as it should
            status, picked = answer
            if status == 1:  # zenity's and kdialog's Cancel, Escape and close box
                raise Cancelled()
            picked = picked.rstrip("\n")
            if status == 0 and picked in values:
                return picked
            if status != 0:
                return None
            # OK with no row picked: ask again, a few times.
        raise Cancelled()

    def _write(self, text: str) -> None:
        self.stream.write("marquell-config: %s\n" % text)
        self.stream.flush()

    def _show(self, kind: str, text: str) -> None:
        if not self.tool:
            return
        name = _name(self.tool)
        if name == "kdialog":
            option = {"info": "--msgbox", "warning": "--sorry", "error": "--error"}[kind]
            _run(self.tool + ["--title", TITLE, option, text])
        elif name == "xmessage":
            _run(self.tool + ["-title", "%s: %s" % (TITLE, kind), "-center", "-buttons", "OK:0", "-default", "OK",
                              text])
        else:
            _run(self.tool + ["--" + kind, "--title", TITLE, "--no-markup", "--width", "600", "--text", text])


def _name(tool: List[str]) -> str:
    return os.path.basename(tool[0])


def _ask(command: List[str]) -> Optional[Tuple[int, str]]:
    """The dialog tool's exit status and answer; None where it cannot run."""
    import subprocess  # only when a dialog is shown

    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              universal_newlines=True, check=False)
    except OSError:
        return None
    return done.returncode, done.stdout


def _run(command: List[str]) -> None:
    _ask(command)


def dialog_tool(env: Dict[str, str]) -> Optional[List[str]]:
    """The desktop's dialog tool: kdialog on KDE's desktop (a Steam Deck's),
    zenity elsewhere, whichever is there; else X's own xmessage, which
    shows messages but cannot ask."""
    path = env.get("PATH")
    names = ["zenity", "kdialog"]
    if "KDE" in env.get("XDG_CURRENT_DESKTOP", "").upper():
        names.reverse()
    for name in names + ["xmessage"]:
        found = which(name, path)
        if found:
            return [found]
    return None


def for_this_start(env: Dict[str, str], has_display: bool, dialogs: bool = True) -> Messages:
    """Messages on standard error, and in dialogs when the launcher was not
    started from a terminal and a display is there to show them on.
    MARQUELL_MESSAGES=terminal (or dialogs False: a dry run serves scripts
    too) keeps them on standard error alone."""
    started_from_terminal = any(stream.isatty() for stream in (sys.stdin, sys.stderr) if stream is not None)
    tool = None
    if dialogs and not started_from_terminal and has_display and env.get("MARQUELL_MESSAGES") != "terminal":
        tool = dialog_tool(env)
    return Messages(sys.stderr, tool)
