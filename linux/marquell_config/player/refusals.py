"""Why the launcher would not start the dialog where no Wine may run the
prefix, and what the player can do."""

from __future__ import annotations

from .commands import with_prefix

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Optional

    from ..wine.builds import WineBuild
    from ..wine.prefix import Prefix


_WHAT_TO_DO = {
    "Steam": "Start the game once from Steam, so that its Proton sets the prefix up, then run this again; or install "
    "that Proton again in Steam.",
    "Lutris": "Start the game once from Lutris, so that its Wine runner sets the prefix up, then run this again; or "
    "install that runner again in Lutris (Manage runners: Wine).",
    "Heroic": "Start the game once from Heroic, so that its Wine or Proton sets the prefix up, then run this again; "
    "or install that version again in Heroic's Wine Manager.",
    "Bottles": "Run a program once in that bottle from Bottles, so that its runner sets the prefix up, then run this "
    "again; or install that runner again in Bottles' preferences.",
    "PlayOnLinux": "Start the program once from PlayOnLinux, so that its Wine version sets the prefix up, then run "
    "this again; or install that Wine version again in PlayOnLinux.",
    "CrossOver": "Start a program once in that bottle from CrossOver, then run this again.",
}


def _no_build_of_its_own(prefix: Prefix, stamp: Optional[str], system: Optional[WineBuild], launcher: str) -> str:
    game = ' (the game "%s")' % prefix.title if prefix.title else ""
    if stamp:
        why = "its .update-timestamp (%s) matches none of the Wine builds found here" % stamp
    else:
        why = "it does not say which Wine build set it up (it has no .update-timestamp)"
    last = ""
    if prefix.wanted_builds:
        last = " %s names %s for it." % (prefix.game_launcher, ", ".join('"%s"' % name for name in prefix.wanted_builds))
    anyway = ""
    if system is not None:
        anyway = (
            " To let the Wine on your PATH (%s) update the prefix and run it anyway, name the prefix: %s"
            % (system.command, with_prefix(prefix.path, launcher))
        )
    return (
        "The Wine prefix %s belongs to %s%s, and %s, so it was set up by a Wine build that is not here; another "
        "Wine would update the prefix before starting anything in it, and the game may not run the same "
        "afterwards.%s Nothing was changed. %s%s"
        % (prefix.path, prefix.game_launcher, game, why, last, _WHAT_TO_DO.get(str(prefix.game_launcher), ""), anyway)
    )


def no_wine(prefix: Prefix, stamp: Optional[str], system: Optional[WineBuild], launcher: str) -> str:
    """Why no Wine runs the prefix, and what the player can do; system is
    the Wine on the PATH, if there is one."""
    if prefix.game_launcher is None or (system is None and not prefix.exists):
        return (
            "Wine is not installed here (no wine on the PATH). Install it, for example on Debian or Ubuntu with: "
            "sudo apt install wine wine64 (and wine32:i386 for 32-bit prefixes)."
        )
    return _no_build_of_its_own(prefix, stamp, system, launcher)
