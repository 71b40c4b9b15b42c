"""Minigalaxy (GOG's games): the prefixes of its Windows games, as its
minigalaxy/paths.py, config.py, installer.py, launcher.py, game.py and
ui/library.py keep them:

- Its settings are config.json in $XDG_CONFIG_HOME/minigalaxy
  (~/.config/minigalaxy; the Flatpak's io.github.sharkwouter.Minigalaxy in
  ~/.var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy), whose
  "install_dir" is where it installs games, ~/GOG Games at first.
- Each installed game is a folder there, named after the game (its name
  without marks); a Windows game's prefix is its prefix/ folder, and its
  name is in its goggame-<id>.info (JSON, with a byte-order mark or not),
  the one with playTasks.
- A game's own settings are games/<folder>.json in the settings folder:
  its "custom_wine", a wine program's path, else the wine on the PATH.
"""

from __future__ import annotations

import os

from ..files import read_file
from ..host import listdir
from ..player.language import N_
from ..wine.builds import SYSTEM, WineBuild, build_of_program
from ..wine.prefix import Prefix, prefix_inside
from . import Source
from .places import MINIGALAXY
from .settings_files import mapping, read_json, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator, List, Optional

    from ..host import Home


class Minigalaxy(Source):
    NAME = "Minigalaxy"
    PLACES = MINIGALAXY
    ADVICE = N_("Start the game once from Minigalaxy, so that its Wine sets the prefix up, then run this again; or "
                "install that Wine again (the game's properties in Minigalaxy name it).")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self.configs = self.folders("settings")

    def install_folders(self) -> List[str]:
        folders = self.folders("games")
        for config in self.configs:
            chosen = string(read_json(os.path.join(config, "config.json"), self.problems), "install_dir")
            if chosen:
                folders.append(self.home.expand(chosen))
        return list(dict.fromkeys(folders))

    def prefixes(self) -> Iterator[Prefix]:
        for folder in self.install_folders():
            for name in listdir(folder):
                game = os.path.join(folder, name)
                path = prefix_inside(os.path.join(game, "prefix"))
                if path is not None:
                    yield Prefix(path, game_launcher=self.NAME, title=_game_name(game) or name,
                                 wanted_builds=[self._wine(name)])

    def builds(self) -> Iterator[WineBuild]:
        """The Wines that its games' settings name."""
        for config in self.configs:
            for name in listdir(os.path.join(config, "games")):
                if name.endswith(".json"):
                    wine = self._wine(name[: -len(".json")])
                    build = build_of_program(wine, self.NAME) if wine != SYSTEM else None
                    if build is not None:
                        yield build

    def _wine(self, folder_name: str) -> str:
        """The game's custom_wine, else the wine on the PATH (SYSTEM)."""
        for config in self.configs:
            wine = string(read_json(os.path.join(config, "games", folder_name + ".json"), None), "custom_wine")
            if wine:
                return self.home.expand(wine)
        return SYSTEM


def _game_name(game: str) -> Optional[str]:
    """The name that the game's goggame-<id>.info with playTasks gives."""
    from ..formats import json_text  # only where Minigalaxy installed a Windows game

    for name in listdir(game):
        if not (name.startswith("goggame-") and name.endswith(".info") and name[8:-5].isdigit()):
            continue
        try:
            data = read_file(os.path.join(game, name))
            info = mapping(json_text.loads(data[3:] if data.startswith(b"\xef\xbb\xbf") else data))  # (GOG's BOM)
        except (OSError, ValueError):
            continue
        title = info.get("name")
        if info.get("playTasks") and isinstance(title, str) and title:
            return title
    return None
