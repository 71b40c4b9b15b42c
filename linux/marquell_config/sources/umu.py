"""umu-launcher (umu-run), which runs a game with a Proton outside Steam,
as Lutris and Heroic do for their Proton games, and its prefixes and
Protons, as its umu_run.py and umu_consts.py keep them:

- A game's prefix is $WINEPREFIX where that is set, else ~/Games/$STORE
  where STORE is, else ~/Games/umu/$GAMEID, umu-default when no GAMEID is
  given (which is what Lutris gives a Proton game that has no prefix of its
  own). The folder is a prefix and Proton's compatibility data folder at
  once: its pfx is a link to the folder itself, and the Proton that sets it
  up records itself there (config_info, version: wine/proton_record), as
  in Steam.
- The Protons that it downloads are in $XDG_DATA_HOME/umu/compatibilitytools
  (UMU-Latest and such) and $XDG_DATA_HOME/Steam/compatibilitytools.d
  (GE-Proton, UMU-Proton: Steam's own tools folder, read there); with
  UMU_FOLDERS_PATH set, in its umu/compatibilitytools and
  Steam/compatibilitytools.d instead.

Only ~/Games/umu is its own: the other prefixes are named by the settings
of whoever ran umu (Lutris, Heroic, the player's WINEPREFIX).
"""

from __future__ import annotations

from ..wine.prefix import Prefix, prefixes_in
from ..player.language import N_
from . import Source
from .places import UMU
from .steam import tools_in

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator

    from ..wine.builds import WineBuild


class Umu(Source):
    NAME = "umu"
    PLACES = UMU
    ADVICE = N_("Start the game once with umu-run, or from the game launcher that runs it through umu (such as Lutris "
                "or Heroic), so that its Proton sets the prefix up, then run this again; or install that Proton "
                "again.")

    def prefixes(self) -> Iterator[Prefix]:
        for folder in self.folders("prefixes"):
            for name, path in prefixes_in(folder):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for folder in self.folders("chosen_builds") or self.folders("builds"):
            yield from tools_in(folder, self.NAME)
