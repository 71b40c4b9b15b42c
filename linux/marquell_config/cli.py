"""marquell-config: opens MarquellConfig, the editor of Marquell's start-up
settings, under Wine, in the Wine prefix that holds those settings, with the
Wine build that the prefix belongs to."""

from __future__ import annotations

import os
import sys

from . import code_page, display
from .choice import wine_for
from .commands import launcher_path, quote, with_prefix
from .messages import Messages, for_this_start
from .places import Catalogue
from .prefixes import Prefix, architecture, prefix_inside
from .wine_builds import SYSTEM

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple


USAGE = """\
Usage: marquell-config [--dry-run]

Opens MarquellConfig, the editor of Marquell's start-up settings, under
Wine, in the Wine prefix that holds those settings:
- WINEPREFIX, when set, names the prefix (a Steam game's compatdata folder
  stands for its pfx prefix).
- Otherwise the prefixes of Wine, winetricks, Steam, Lutris, Heroic,
  Bottles, PlayOnLinux and CrossOver that hold Marquell's settings are looked
  for. One: it is used. Several: they are listed (or offered in a dialog
  when not started from a terminal), and WINEPREFIX names the one to edit.
  None: Wine's default prefix ~/.wine is used.
It runs the dialog with the Wine build that set the prefix up (the one whose
wine.inf carries the prefix's .update-timestamp: a Proton, a launcher's
runner or the system's Wine), so that nothing in the prefix is updated. A
launcher's prefix that no Wine build here set up is left alone, with nothing
changed; Wine's own prefixes and one named in WINEPREFIX are then run with
the Wine on the PATH, as plain "wine" would.
The prefix is prepared for Japanese text (font replacements and Wine's fonts
folder, only what is missing), and the program runs with code page 932: the
32-bit build in a 32-bit prefix or where the Wine has no 64-bit half, the
64-bit one otherwise.
MARQUELL_VIRTUAL_DESKTOP=WIDTHxHEIGHT shows it in a Wine virtual desktop of
that size, for displays without a window manager. MARQUELL_MESSAGES=terminal
keeps its messages on standard error when no terminal is there.
With --dry-run it only says which prefix, program and Wine it would use, and
changes nothing.
Exits with Wine's exit status, or 1 when it refused to start, with nothing
changed."""


def named_prefix(value: str) -> Tuple[Optional[str], Optional[str], Optional[str]]:
    """The prefix that WINEPREFIX names: (path, note, refusal)."""
    if not os.path.isabs(value):
        return None, None, (
            "WINEPREFIX must name the prefix by its full path, beginning with /; it says %s." % quote(value)
        )
    path = value.rstrip("/") or "/"
    if os.path.exists(path) and not os.path.isdir(path):
        return None, None, "WINEPREFIX names %s, which is a file, not a Wine prefix's folder." % path
    if not os.path.exists(path):
        parent = os.path.dirname(path)
        if not os.path.isdir(parent):
            return None, None, (
                "WINEPREFIX names %s, but the folder %s does not exist; Wine makes a new prefix only in a folder "
                "that exists." % (path, parent)
            )
        return path, None, None
    inner = prefix_inside(path)
    if inner is not None and inner != path:
        return inner, "%s keeps its Wine prefix in its pfx folder (as Steam does); using %s." % (path, inner), None
    return path, None, None


def choose_prefix(catalogue: Catalogue, messages: Messages, launcher: str) -> Tuple[Optional[Prefix], bool]:
    """The prefix to use when WINEPREFIX names none, and whether the player
    picked it; None when the player must name one."""
    found = catalogue.marquell_prefixes()
    if not found:
        prefix = Prefix(catalogue.plain.default_prefix())
        messages.info("No Wine prefix with Marquell's settings was found; using Wine's default prefix %s." % prefix.path)
        return prefix, False
    if len(found) == 1:
        messages.info("Using the Wine prefix %s, which holds Marquell's settings." % found[0].path)
        return found[0], False
    options = [(prefix.path, describe_owner(prefix)) for prefix in found]
    picked = messages.choose("Several Wine prefixes hold Marquell's settings. Which one do you want to edit?", options)
    for prefix in found:
        if prefix.path == picked:
            messages.info("Using the Wine prefix %s, which you picked." % prefix.path)
            return prefix, True
    listing = "\n".join("    %s (%s)" % option for option in options)
    messages.refuse(
        "Several Wine prefixes hold Marquell's settings:\n%s\nName the one to edit in WINEPREFIX, for example:\n    %s"
        % (listing, with_prefix(found[0].path, launcher))
    )
    return None, False


def describe_owner(prefix: Prefix) -> str:
    owner = prefix.manager or "Wine"
    return "%s: %s" % (owner, prefix.title) if prefix.title else owner


def main(argv: Optional[List[str]] = None, environ: Optional[Dict[str, str]] = None) -> int:
    args = list(sys.argv[1:] if argv is None else argv)
    env = dict(os.environ if environ is None else environ)
    if args in (["-h"], ["--help"]):
        print(USAGE)
        return 0
    dry_run = args == ["--dry-run"]
    if args and not dry_run:
        sys.stderr.write("marquell-config: unknown arguments: %s (see --help)\n" % " ".join(args))
        return 2
    launcher = launcher_path(env)
    env.pop("MARQUELL_LAUNCHER", None)
    no_display = display.problem(env)
    messages = for_this_start(env, has_display=no_display is None)
    home = env.get("HOME") or os.path.expanduser("~")
    catalogue = Catalogue(home, env.get("PATH"))

    named = bool(env.get("WINEPREFIX"))
    if named:
        path, note, refusal = named_prefix(env["WINEPREFIX"])
        if refusal is not None or path is None:
            messages.refuse(str(refusal))
            return 1
        if note:
            messages.info(note)
        prefix = catalogue.about(path)
    else:
        chosen, picked = choose_prefix(catalogue, messages, launcher)
        if chosen is None:
            return 1
        prefix = chosen
        named = picked

    choice = wine_for(prefix, named, catalogue.builds(), catalogue.system_wine())
    if choice.build is None:
        from .advice import no_wine_message

        messages.refuse(no_wine_message(prefix, choice.stamp, catalogue, launcher))
        return 1
    build = choice.build

    if prefix.exists:
        arch = architecture(prefix.path) or "win64"
        wanted = env.get("WINEARCH")
        if wanted and wanted != arch:
            messages.info("WINEARCH=%s is left out: the prefix %s is a %s one." % (wanted, prefix.path, arch[3:] + "-bit"))
    else:
        arch = env.get("WINEARCH") or "win64"
    win64 = arch != "win32" and build.supports_64bit()
    here = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    program = os.path.join(here, "MarquellConfig-x64.exe" if win64 else "MarquellConfig-x86.exe")
    wine = build.command_line(win64, prefix.path)

    if dry_run:
        print("prefix: %s\nprogram: %s\nwine: %s" % (prefix.path, program, " ".join(quote(word) for word in wine)))
        return 0
    if no_display is not None:
        messages.refuse(no_display + " Nothing was changed.")
        return 1
    if choice.updates_prefix:
        messages.info(
            "The prefix %s was set up by another Wine; %s updates it before it starts anything there."
            % (prefix.path, build.describe())
        )
    elif build.manager != SYSTEM:
        messages.info("Running it with %s, which set up this prefix." % build.describe())

    from . import prepare  # not needed for a dry run

    run_env = build.environment(env, prefix.path)
    run_env["WINEPREFIX"] = prefix.path
    run_env.setdefault("WINEDEBUG", "-all")
    if prefix.exists:
        run_env.pop("WINEARCH", None)  # the prefix's own architecture holds

    run_env, keeps_locale = code_page.japanese_environment(run_env)
    prepare.prepare_prefix(prefix, build, wine, run_env, messages, keeps_locale)

    command = list(wine)
    desktop = env.get("MARQUELL_VIRTUAL_DESKTOP")
    if desktop:
        command += ["explorer", "/desktop=MarquellConfig,%s" % desktop]
    command.append(program)
    try:
        status = prepare.run(command, run_env)
    except prepare.PrepareError as error:
        messages.refuse("%s, so the dialog could not be opened (a Wine build on a drive that allows no "
                        "programs, mounted noexec, cannot start)." % error)
        return 1
    if status != 0:
        messages.warn(
            "Wine ended with status %d, so the dialog may not have opened. Started from a terminal, with "
            "WINEDEBUG=err+all, Wine says why." % status
        )
    return status
