"""The list of prefixes that the player chooses among: its order, and what
its "Kept by" column says of each.

The prefixes that hold settings come before those whose keys hold none
(which the dialog makes on opening, even when it is cancelled), and among
each, the prefixes that a game launcher or a game's menu entry keeps for
the game come first (then those that only the search of the home found):
the first row is the one picked to begin with, and ~/.wine, which any Wine
program may have made, is the last. KEEPERS says
it all, in that order: a new kind of prefix is a row of its own.
"""

from __future__ import annotations

from ..player.language import N_, _
from ..wine.prefix import DEFAULT, HOME_SEARCH, MENU_ENTRY, WINETRICKS

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Collection, List, Optional, Tuple

    from ..wine.prefix import Prefix

# A prefix that a game launcher keeps (Prefix.game_launcher).
GAME_LAUNCHER = "a game launcher"

# What keeps a prefix (a game launcher, else its Prefix.keeper; None for a
# prefix of plain Wine that is none of the others), in the order the list
# shows them, and how the "Kept by" column names it: without the game's
# title (None: by the game launcher's own name), and with it (None: the
# same).
KEEPERS: Tuple[Tuple[Optional[str], Optional[str], Optional[str]], ...] = (
    (GAME_LAUNCHER, None, N_("%(game_launcher)s: %(title)s")),
    (MENU_ENTRY, N_("Wine's menu entry"), N_("Wine's menu entry: %(title)s")),
    # Found where no rule leads: most likely a game's whose game launcher
    # the rules do not know, so before plain Wine's own.
    (HOME_SEARCH, N_("found by searching the home"), None),
    (WINETRICKS, N_("winetricks"), None),
    (None, N_("Wine"), None),
    (DEFAULT, N_("Wine's default prefix"), None),
)


def _row(prefix: Prefix) -> int:
    keeper = GAME_LAUNCHER if prefix.game_launcher else prefix.keeper
    return next((index for index, (name, _plain, _titled) in enumerate(KEEPERS) if name == keeper),
                [name for name, _plain, _titled in KEEPERS].index(None))


def ordered(prefixes: List[Prefix], without_settings: Collection[str]) -> List[Prefix]:
    """The prefixes in the list's order (those of one kind as found);
    without_settings, the paths of those whose keys hold no setting."""
    return sorted(prefixes, key=lambda prefix: (prefix.path in without_settings, _row(prefix)))


def kept_by(prefix: Prefix, settings: bool = True) -> str:
    """What the "Kept by" column says of the prefix ("Steam: the game"),
    and that it holds no setting where settings is False."""
    _name, plain, titled = KEEPERS[_row(prefix)]
    values = {"game_launcher": prefix.game_launcher, "title": prefix.title}
    if titled is not None and prefix.title:
        said = _(titled) % values
    else:
        said = _(plain) if plain is not None else str(prefix.game_launcher)
    if not settings:
        said = _("%(kept_by)s, no settings yet") % {"kept_by": said}
    return said
