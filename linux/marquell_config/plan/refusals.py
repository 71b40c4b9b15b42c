"""Why the launcher does not start the dialog, and what the player can do:
a Refusal, and the texts of the refusals where no Wine may run the
prefix."""

from __future__ import annotations

from ..player.commands import with_prefix
from ..player.language import _, sentences
from ..player.visible import escaped
from ..wine.prefix import HOME_SEARCH

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Optional

    from ..wine.builds import WineBuild
    from ..wine.prefix import Prefix


class Refusal:
    """Why there is no plan: what the player reads, and the exit status.
    A quiet one is an answer of the player's (a choice cancelled, a no),
    said on the terminal alone."""

    def __init__(self, text: str, status: int = 1, quiet: bool = False) -> None:
        self.text = text
        self.status = status
        self.quiet = quiet


def _no_build_of_its_own(prefix: Prefix, stamp: Optional[str], system: Optional[WineBuild], launcher: str,
                         advice: Optional[str]) -> str:
    # (A name in a line of its own: escaped, line breaks too.)
    values = {"prefix": escaped(prefix.path), "launcher": prefix.game_launcher, "game": escaped(prefix.title or ""),
              "stamp": stamp}
    if stamp and prefix.title:
        why = _("The Wine prefix %(prefix)s belongs to %(launcher)s (the game \"%(game)s\"), and its "
                ".update-timestamp (%(stamp)s) matches none of the Wine builds found here, so it was set up by a "
                "Wine build that is not here; another Wine would update the prefix before starting anything in it, "
                "and the game may not run the same afterwards.")
    elif stamp:
        why = _("The Wine prefix %(prefix)s belongs to %(launcher)s, and its .update-timestamp (%(stamp)s) matches "
                "none of the Wine builds found here, so it was set up by a Wine build that is not here; another Wine "
                "would update the prefix before starting anything in it, and the game may not run the same "
                "afterwards.")
    elif prefix.title:
        why = _("The Wine prefix %(prefix)s belongs to %(launcher)s (the game \"%(game)s\"), and it does not say "
                "which Wine build set it up (it has no .update-timestamp), so it was set up by a Wine build that is "
                "not here; another Wine would update the prefix before starting anything in it, and the game may "
                "not run the same afterwards.")
    else:
        why = _("The Wine prefix %(prefix)s belongs to %(launcher)s, and it does not say which Wine build set it up "
                "(it has no .update-timestamp), so it was set up by a Wine build that is not here; another Wine "
                "would update the prefix before starting anything in it, and the game may not run the same "
                "afterwards.")
    named = None
    if prefix.wanted_builds:
        named = _("%(launcher)s names %(builds)s for it.") % {
            "launcher": prefix.game_launcher, "builds": ", ".join('"%s"' % name for name in prefix.wanted_builds)}
    anyway = _anyway(prefix, system, launcher)
    # What happened, then what to do, each a paragraph of its own.
    return "\n\n".join(part for part in (sentences(why % values, named, _("Nothing was changed.")), advice, anyway)
                       if part)


def _anyway(prefix: Prefix, system: Optional[WineBuild], launcher: str) -> Optional[str]:
    """How the player lets the Wine on the PATH update the prefix anyway."""
    if system is None:
        return None
    return _("To let the Wine on your PATH (%(wine)s) update the prefix and run it anyway, name the prefix:\n"
             "    %(command)s") % {"wine": system.command, "command": with_prefix(prefix.path, launcher)}


def _found_in_home(prefix: Prefix, stamp: Optional[str], system: Optional[WineBuild], launcher: str) -> str:
    """Why a prefix that the search of the home found, which no build here
    set up, is left alone: who keeps it is not known."""
    values = {"prefix": prefix.path, "stamp": stamp}
    why = _("The Wine prefix %(prefix)s, found by searching your home, was set up by a Wine build that is not here "
            "(its .update-timestamp, %(stamp)s, matches none of the builds found here); which program keeps it is "
            "not known, and another Wine would update the prefix before starting anything in it, so a game may not "
            "run the same afterwards.") if stamp else _(
        "The Wine prefix %(prefix)s, found by searching your home, does not say which Wine build set it up (it has "
        "no .update-timestamp); which program keeps it is not known, and another Wine would update the prefix "
        "before starting anything in it, so a game may not run the same afterwards.")
    advice = _("Start the game once from the program that runs it, so that its Wine sets the prefix up, then run this "
               "again.")
    anyway = _anyway(prefix, system, launcher)
    return "\n\n".join(part for part in (sentences(why % values, _("Nothing was changed.")), advice, anyway) if part)


def no_wine(prefix: Prefix, stamp: Optional[str], system: Optional[WineBuild], launcher: str,
            advice: Optional[str] = None) -> str:
    """Why no Wine runs the prefix, and what the player can do; system is
    the Wine on the PATH, if there is one; advice, what the prefix's game
    launcher's source says a player can do (in the player's language)."""
    if prefix.keeper == HOME_SEARCH and prefix.exists:
        return _found_in_home(prefix, stamp, system, launcher)
    if prefix.game_launcher is None or (system is None and not prefix.exists):
        return _("Wine is not installed here (no wine on the PATH). Install it, for example on Debian or Ubuntu "
                 "with: sudo apt install wine wine64 (and wine32:i386 for 32-bit prefixes).")
    return _no_build_of_its_own(prefix, stamp, system, launcher, advice)
