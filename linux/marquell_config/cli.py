"""marquell-config: opens MarquellConfig, the editor of Marquell's start-up
settings, under Wine, in the Wine prefix that holds those settings, with the
Wine build that the prefix belongs to."""

from __future__ import annotations

import os
import sys

from .host import Home
from .plan.making import make_plan
from .plan.refusals import Refusal
from .player import display, language
from .player.language import N_, _, sentences
from .player.commands import launcher_path
from .player.messages import Messages, for_this_start
from .release import VERSION
from .search.catalogue import Catalogue

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, NoReturn, Optional


USAGE = N_("""\
Usage: marquell-config [--dry-run | --add-to-menu | --remove-from-menu | --version]

Opens MarquellConfig, the editor of Marquell's start-up settings, under
Wine, in the Wine prefix that holds those settings:
- WINEPREFIX, when set, names the prefix (a Steam game's compatdata folder
  stands for its pfx prefix).
- Otherwise the prefixes of Wine, winetricks, Steam (its non-Steam games
  too), umu, Lutris, Heroic, Bottles, PlayOnLinux, CrossOver, Faugus
  Launcher, Legendary and Minigalaxy, and those that Wine's own menu entries
  name, that hold Marquell's settings are looked for (in the XDG base
  folders too); where none does, your home and the drives that the desktop
  mounts for you (/run/media/$USER, /media/$USER) are searched for one, and
  what that finds is remembered for the next start. One: it is used.
  Several: they are listed (or offered in a dialog when not started from a
  terminal), and WINEPREFIX names the one to edit. None: Wine's default
  prefix ~/.wine, never without a word: from the desktop a dialog asks
  first; from a terminal an existing ~/.wine is used with a warning, and a
  missing one is not made (name it in WINEPREFIX to make it). A prefix
  whose Marquell keys hold no setting (as a cancelled dialog leaves them)
  is listed after those that hold settings, and where it is the only one,
  it is taken as ~/.wine is, never without a word. A Steam library that is
  not there (a drive not mounted) is named; where something could not be
  read, it stops instead.
It runs the dialog with the Wine build that set the prefix up (the one whose
wine.inf carries the prefix's .update-timestamp: a Proton, a launcher's
runner or the system's Wine), so that nothing in the prefix is updated. A
launcher's prefix that no Wine build here set up is left alone, with nothing
changed; Wine's own prefixes and one named in WINEPREFIX are then run with
the Wine on the PATH, as plain "wine" would. A prefix whose registry files it
cannot read, or of another user's, is never started.
The prefix is prepared for Japanese text (font replacements, Wine's fonts
folder, and the release's Japanese font where no fitting one is there, only
what is missing), and the program runs with code page 932: the
32-bit build in a 32-bit prefix or where the Wine has no 64-bit half, the
64-bit one otherwise.
MARQUELL_VIRTUAL_DESKTOP=WIDTHxHEIGHT shows it in a Wine virtual desktop of
that size, for displays without a window manager. MARQUELL_MESSAGES=terminal
keeps its messages on standard error when no terminal is there.
With --dry-run it only says which prefix, program and Wine it would use,
how it found the prefix, and which Wine build runs it and why, in
"key: value" lines, and changes nothing; it opens no dialog. What a search
learns of each prefix is kept in XDG_CACHE_HOME's (~/.cache's)
marquell-config folder, with the launcher's compiled modules; deleting it
is harmless.
With --add-to-menu it adds MarquellConfig, with its icon, to your desktop's
menu (a desktop entry that starts this launcher where it lies, in
~/.local/share/applications or XDG_DATA_HOME's), from where Steam's "Add a
Non-Steam Game" can add it too; not from a temporary folder. With
--remove-from-menu it takes out what that wrote, and nothing else.
--version prints the release's version.
Exit status:
  0  the dialog ran and ended, or you cancelled the choice of prefix or
     said no to Wine's default prefix;
  1  it refused to start, and nothing was changed;
  2  the arguments were wrong;
  3  Wine failed after the prefix may have been changed (prepared for
     Japanese text, or made or updated by Wine): Wine could not be started
     after the preparation had changed the prefix, or it ran and ended
     with status 1, 2 or 3, which would read as one of these;
  any other: Wine's own status (it ran and ended so), or 128 and the
     number of the signal that ended it.
Its messages on standard error say why it stopped, and name Wine's status
where Wine ended with another than 0 (echo $? prints the launcher's).""")


def main(argv: Optional[List[str]] = None, environ: Optional[Dict[str, str]] = None) -> int:
    args = list(sys.argv[1:] if argv is None else argv)
    env = dict(os.environ if environ is None else environ)
    language.use(env)
    if args in (["-h"], ["--help"]):
        print(_(USAGE))
        return 0
    if args == ["--version"]:
        print("marquell-config %s" % VERSION)
        return 0
    dry_run = args == ["--dry-run"]
    menu = args in (["--add-to-menu"], ["--remove-from-menu"])
    if args and not dry_run and not menu:
        sys.stderr.write("marquell-config: %s\n" % (_("unknown arguments: %(arguments)s (see --help)") % {
            "arguments": " ".join(args)}))
        return 2
    launcher = launcher_path(env)
    env.pop("MARQUELL_LAUNCHER", None)
    no_display = display.problem(env)
    messages = for_this_start(env, has_display=no_display is None, dialogs=not dry_run)
    try:
        home = Home(env.get("HOME") or os.path.expanduser("~"), env)
        if menu:
            from .menu import entry  # not needed to open the dialog

            return entry.add(env, home, messages) if args == ["--add-to-menu"] else entry.remove(home, messages)
        return start(env, home, dry_run, no_display, messages, launcher)
    except Exception:  # noqa: BLE001 - said to the player, with what to report
        import traceback

        messages.refuse(_(
            "The launcher (marquell-config %(version)s) stopped on an error of its own, which is a fault to report "
            "(with this text) to the makers of MarquellConfig:\n%(traceback)s")
            % {"version": VERSION, "traceback": traceback.format_exc().rstrip()})
        return 1


def main_as_the_entry_point() -> NoReturn:
    """main, ending the process with its status once it has returned. Every
    clean-up that matters is done by then (the program's copy in the prefix
    removed, the search's cache written): the interpreter's own teardown,
    which the player would wait for after Wine has ended, is skipped. A
    signal that ends the start (stops.py) ends it as an exception, whose way
    out clears what it made; then the process ends by that signal."""
    from . import stops

    stops.catch()
    stopped = None
    try:
        status = main()
    except stops.Stopped as stop:
        status, stopped = 1, stop.number
    except KeyboardInterrupt:
        status, stopped = 1, stops.SIGINT
    for stream in (sys.stdout, sys.stderr):
        try:
            if stream is not None:
                stream.flush()
        except (OSError, ValueError):
            pass  # a closed pipe, as "| head" leaves it: nothing more to say there
    if stopped is not None:
        stops.end_by(stopped)  # what it made cleared on the way, by the signal as the shell tells it
    os._exit(status)


def start(env: Dict[str, str], home: Home, dry_run: bool, no_display: Optional[str], messages: Messages,
          launcher: str) -> int:
    """A start: its plan, then, unless it is a dry run, its run."""
    if no_display is not None and not dry_run:
        # Before the plan, which may ask the player.
        messages.refuse(sentences(no_display, _("Nothing was changed.")))
        return 1
    plan = make_plan(env, Catalogue(home, env.get("PATH")), messages, launcher, dry_run)
    if isinstance(plan, Refusal):
        if plan.quiet:
            messages.info(plan.text)
        else:
            messages.refuse(plan.text)
        return plan.status
    if dry_run:
        print(plan)
        return 0
    from .run import run  # not needed for a dry run

    return run(plan, env, messages)
