"""Faugus Launcher: the prefixes of its games, which it runs with a Proton
through umu, as its faugus/path_manager.py, config_manager.py and
launcher.py keep them:

- Its games are games.json in its data folder, $XDG_DATA_HOME/faugus-
  launcher (~/.local/share/faugus-launcher), a list of objects, one a game:
  its "title", its "prefix" (a path; ~ and $VARIABLES as the shell's), its
  "runner" (the Proton's folder name in Steam's compatibilitytools.d, such
  as "GE-Proton9-20" or "Proton-GE Latest"; "" for umu's own UMU-Proton,
  which umu keeps as UMU-Latest; "Proton-CachyOS (System)" for the
  system's /usr/share/steam/compatibilitytools.d/proton-cachyos-slr;
  "Linux-Native" and "Steam" for games that run without Wine). Versions
  before 2026's kept games.json in its config folder, $XDG_CONFIG_HOME/
  faugus-launcher, beside their config.ini.
- A new game's prefix is <default-prefix>/<gameid>, the game's id its title
  in lower case, without marks, spaces made hyphens; files run outside a
  game go to <default-prefix>/default. default-prefix is config.json's
  "default-prefix" in the config folder (config.ini's key=value line in
  older versions), ~/Faugus at first (the config folder's prefixes/ in
  versions of 2025).
- The Flatpak (io.github.Faugus.faugus-launcher) keeps both folders in
  ~/.var/app/io.github.Faugus.faugus-launcher/data and .../config, and its
  prefixes in the player's own home.

Its Protons are Steam's compatibility tools and umu's, read by those
sources. A prefix is umu's (its pfx a link to itself), in which the Proton
that sets it up records itself (wine/proton_record).
"""

from __future__ import annotations

import os

from ..files import read_file
from ..player.language import N_
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from . import Source
from .places import FAUGUS
from .settings_files import load_json, mapping, read_json, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Tuple

    from ..host import Home

# Runners that are no Proton's folder name, and what they stand for.
_RUNNERS = {"": "UMU-Latest", "Proton-CachyOS (System)": "/usr/share/steam/compatibilitytools.d/proton-cachyos-slr"}
_NOT_WINE = ("Linux-Native", "Steam")


class Faugus(Source):
    NAME = "Faugus Launcher"
    PLACES = FAUGUS
    ADVICE = N_("Start the game once from Faugus Launcher, so that its Proton sets the prefix up, then run this "
                "again; or install that Proton again (in Faugus Launcher's Proton Manager).")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        # (data folder, config folder) of each installation.
        self.installations: List[Tuple[str, str]] = FAUGUS.paired(home, "data", "settings")

    def expand(self, path: str) -> str:
        """A path as Faugus takes one (os.path.expanduser, expandvars)."""
        return os.path.expandvars(self.home.expand(path)) if "$" in path else self.home.expand(path)

    def prefix_folders(self) -> List[str]:
        """Where its new games' prefixes go: default-prefix as set, ~/Faugus,
        and the folder of the versions of 2025."""
        folders = []
        for _data, config in self.installations:
            chosen = string(read_json(os.path.join(config, "config.json"), self.problems), "default-prefix") or \
                _key_values(os.path.join(config, "config.ini")).get("default-prefix")
            if chosen:
                folders.append(self.expand(chosen))
            folders.append(os.path.join(config, "prefixes"))
        return list(dict.fromkeys(self.folders("prefixes") + folders))

    def prefixes(self) -> Iterator[Prefix]:
        for data, config in self.installations:
            for games in (os.path.join(data, "games.json"), os.path.join(config, "games.json")):
                value = load_json(games, self.problems)
                for game in value if isinstance(value, list) else ():
                    game = mapping(game)
                    found = string(game, "prefix")
                    runner = game.get("runner")
                    if found is None or runner in _NOT_WINE:
                        continue
                    path = prefix_inside(self.expand(found))
                    if path is not None:
                        title = string(game, "title") or os.path.basename(path)
                        wanted = [_RUNNERS.get(runner, runner)] if isinstance(runner, str) else []
                        yield Prefix(path, game_launcher=self.NAME, title=title, wanted_builds=wanted)
        for folder in self.prefix_folders():
            for name, path in prefixes_in(folder):
                yield Prefix(path, game_launcher=self.NAME, title=name)


def _key_values(path: str) -> Dict[str, str]:
    """An older Faugus' config.ini: key=value lines, a value in double
    quotes or not, as its own reader takes them."""
    settings: Dict[str, str] = {}
    if not os.path.lexists(path):
        return settings
    try:
        text = read_file(path).decode("utf-8")
    except (OSError, UnicodeDecodeError):
        return settings
    for line in text.splitlines():
        key, equals, value = line.partition("=")
        if equals:
            settings[key.strip()] = value.strip().strip('"')
    return settings
