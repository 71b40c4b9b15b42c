"""Heroic Games Launcher: the prefixes of its games and its Wine builds.

A game's settings are <config>/GamesConfig/<appName>.json, JSON of the form
{"<appName>": {"winePrefix": ..., "wineVersion": {"bin": ..., "name": ...,
"type": ...}}}. A setting equal to the global one is left out, and then
config.json's defaultSettings.winePrefix applies. For a Proton, the prefix
is the pfx folder in winePrefix (a link to itself when umu made it).
<config> is ~/.config/heroic, or the Flatpak's
~/.var/app/com.heroicgameslauncher.hgl/config/heroic; the builds are in
its tools/wine and tools/proton. Older versions kept game prefixes in
~/Games/Heroic/Prefixes/<title> and .../Prefixes/default/<title>.
"""

from __future__ import annotations

import os

from ..host import expand_home, listdir
from ..wine.builds import WineBuild, builds_below
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from . import Source
from .settings_files import mapping, read_json, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Iterator, List, Optional


class Heroic(Source):
    NAME = "Heroic"

    def __init__(self, home: str) -> None:
        super().__init__(home)
        self.configs = [
            os.path.join(home, ".config", "heroic"),
            os.path.join(home, ".var", "app", "com.heroicgameslauncher.hgl", "config", "heroic"),
        ]

    def _global_prefix(self, config: str) -> Optional[str]:
        return string(mapping(read_json(os.path.join(config, "config.json")).get("defaultSettings")), "winePrefix")

    def expand(self, path: str) -> str:
        return expand_home(path, self.home)

    def prefixes(self) -> Iterator[Prefix]:
        for config in self.configs:
            shared = self._global_prefix(config)
            games = os.path.join(config, "GamesConfig")
            for name in listdir(games):
                if not name.endswith(".json"):
                    continue
                app = name[: -len(".json")]
                settings = mapping(read_json(os.path.join(games, name)).get(app))
                found = string(settings, "winePrefix") or shared
                if found is None:
                    continue
                path = prefix_inside(self.expand(found))
                if path is not None:
                    yield Prefix(path, game_launcher=self.NAME, title=app, wanted_builds=_wanted(settings.get("wineVersion")))
        prefixes = os.path.join(self.home, "Games", "Heroic", "Prefixes")
        for folder in [prefixes] + [os.path.join(prefixes, "default")]:
            for name, path in prefixes_in(folder):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for config in self.configs:
            for kind in ("wine", "proton"):
                yield from builds_below(os.path.join(config, "tools", kind), self.NAME)


def _wanted(version: Any) -> List[str]:
    """The build that a game's wineVersion names: its program (older
    versions wrote it in single quotes) and its name."""
    version = mapping(version)
    program, name = string(version, "bin"), string(version, "name")
    return ([program.replace("'", "")] if program else []) + ([name] if name else [])
