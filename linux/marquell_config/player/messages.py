"""Telling the player things, whether or not there is a terminal.

Everything is written to standard error. A player who started the launcher
from a file manager or a desktop entry has no terminal to read it in, so
then what needs reading (a warning, why it stopped) and the choice between
prefixes are also shown with the desktop's own dialog tool, zenity or
kdialog, which Steam and the game launchers use too; without them, X's
xmessage shows what needs reading, where it is installed, and asks a
yes-or-no question with two buttons.

xmessage (Xaw's) reads its text in the locale's own encoding and draws it
in the core X fonts of its font set, only in Xaw's international mode: so
it is started with that mode on, a font set of the fixed fonts, and a
UTF-8 locale. Those fonts are the X server's: where it has none that draws
Japanese (x_fonts), xmessage's messages are in English, which it can draw.
It makes its window as wide as the longest line, cut at the screen's edge,
so the text is broken into lines first (line_breaks).

A question whose yes makes something large that no game reads (a new
prefix) has its no as the default answer, the one that Return gives, in
zenity and xmessage; kdialog's question has no way to say so (its yes is
always the default).
"""

from __future__ import annotations

import os
import sys

from ..host import which
from .language import N_, _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Sequence, TextIO, Tuple

TITLE = "MarquellConfig"
# xmessage's window titles, the only way it says what kind a message is.
_XMESSAGE_TITLES = {"info": N_("MarquellConfig: info"), "warning": N_("MarquellConfig: warning"),
                    "error": N_("MarquellConfig: error"), "question": N_("MarquellConfig: question")}


class Cancelled(Exception):
    """The player closed the dialog tool's choice without choosing."""


class Messages:
    def __init__(self, stream: TextIO, tool: Optional[List[str]] = None, terminal: bool = False,
                 note: Optional[str] = None) -> None:
        self.stream = stream
        self.tool = tool  # the dialog tool's command, when messages are shown
        # Whether the player reads standard error (started from a terminal,
        # or asked for it with MARQUELL_MESSAGES=terminal).
        self.terminal = terminal
        self.failed = False  # whether a warning or refusal was given
        # What the dialog tool says after each text of its own (why it is
        # not in the player's language).
        self.note = note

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

    def ask(self, text: str, yes: str, no: str, default_no: bool = False) -> Optional[bool]:
        """Asks the player a question in the dialog tool, with the answers
        yes and no (the labels of its buttons), yes the default one (the
        answer of Return) unless default_no; None where there is no tool
        that can ask, or it gave no answer (it could not start, or ended on
        an error or a signal, as kdialog where Qt finds no display).
        Closing the question (Escape, the close box) is a no."""
        if not self.tool:
            return None
        name = _name(self.tool)
        if name == "kdialog":
            # (kdialog --yesno has no option for a default no.)
            command = self.tool + ["--title", TITLE, "--yes-label", yes, "--no-label", no, "--yesno", text]
        elif name == "xmessage":
            command = self.tool + _xmessage_options("question") + [
                "-buttons", "%s:0,%s:1" % (_button(yes), _button(no)), "-default", _button(no if default_no else yes),
                self._xmessage_text(text)]
        else:
            command = self.tool + ["--question", "--title", TITLE, "--no-markup", "--ok-label", yes, "--cancel-label",
                                   no, "--text", text] + (["--default-cancel"] if default_no else [])
        answer = _ask(command, _xmessage_environment() if name == "xmessage" else None)
        if answer is None or answer[0] in _NO_ANSWER or answer[0] < 0:
            return None  # it did not start, failed on its own, or was ended by a signal
        return answer[0] == 0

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
            # Who keeps each first, which reads at a glance, then its path,
            # which the window's width may cut.
            command = self.tool + ["--list", "--radiolist", "--title", TITLE, "--text", text, "--width", "800",
                                   "--height", "300", "--column", "", "--column", _("Kept by"), "--column", _("Prefix"),
                                   "--print-column", "3"]
            for index, (value, description) in enumerate(options):
                command += ["TRUE" if index == 0 else "FALSE", description, value]
        values = [value for value, _description in options]
        for _attempt in range(3):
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
            ok = _button(_("OK"))
            _ask(self.tool + _xmessage_options(kind) + ["-buttons", ok + ":0", "-default", ok,
                                                        self._xmessage_text(text)], _xmessage_environment())
        else:
            # No --width: zenity wraps a message at its own 60 characters
            # only where none is given; with one, the window is as wide as
            # the text's longest paragraph, the whole screen for a refusal.
            _run(self.tool + ["--" + kind, "--title", TITLE, "--no-markup", "--text", text])

    def _xmessage_text(self, text: str) -> str:
        """text, and the note, in lines that xmessage shows whole."""
        from . import line_breaks  # only for xmessage

        if self.note:
            text += "\n\n" + self.note
        return "\n".join(line_breaks.lines(text, XMESSAGE_COLUMNS))


# The exit status of a dialog tool that failed on its own, not a player's
# answer: zenity's (an option it does not know, say).
_NO_ANSWER = (255,)


def _name(tool: List[str]) -> str:
    return os.path.basename(tool[0])


def _ask(command: List[str], env: Optional[Dict[str, str]] = None) -> Optional[Tuple[int, str]]:
    """The dialog tool's exit status and answer; None where it cannot run."""
    import subprocess  # only when a dialog is shown

    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL,
                              universal_newlines=True, check=False, env=env)
    except OSError:
        return None
    return done.returncode, done.stdout


def _run(command: List[str]) -> None:
    _ask(command)


XMESSAGE_COLUMNS = 80


def _xmessage_options(kind: str) -> List[str]:
    """Xaw's international mode and the font set of x_fonts, and the title
    of a message of that kind."""
    from . import x_fonts  # only for xmessage

    return ["-xrm", "*international: true", "-xrm", "*fontSet: " + ",".join(x_fonts.FONT_SET), "-title",
            _(_XMESSAGE_TITLES[kind]), "-center"]


def _x_server_draws_japanese(env: Dict[str, str]) -> bool:
    from . import x_fonts  # only for xmessage

    return x_fonts.draws_japanese(env)


def _xmessage_environment() -> Dict[str, str]:
    """The environment with a UTF-8 locale for the text, the player's own
    where it is one."""
    env = dict(os.environ)
    own = env.get("LC_ALL") or env.get("LC_CTYPE") or env.get("LANG") or ""
    if "utf-8" not in own.lower().replace("utf8", "utf-8"):
        env["LC_ALL"] = "C.UTF-8"
    return env


def _button(label: str) -> str:
    """A button's label as xmessage's -buttons takes it (a comma or a colon
    would end it)."""
    return label.replace(",", " ").replace(":", " ")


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
    terminal = started_from_terminal or env.get("MARQUELL_MESSAGES") == "terminal"
    tool = None
    note = None
    if dialogs and not terminal and has_display:
        tool = dialog_tool(env)
        if tool and _name(tool) == "xmessage" and _in_japanese() and not _x_server_draws_japanese(env):
            from . import language

            language.use({})  # what it shows xmessage draws, and nobody reads the rest
            note = _("This is in English: the X server has no font that draws Japanese (on Debian and Ubuntu: sudo "
                     "apt install xfonts-base, then log in again).")
    return Messages(sys.stderr, tool, terminal, note)


def _in_japanese() -> bool:
    """Whether the player's language, as the launcher speaks it, is written
    in wide characters (Japanese, its only such language)."""
    from . import line_breaks  # only for xmessage

    title = _(_XMESSAGE_TITLES["info"])
    return line_breaks.width(title) != len(title)
