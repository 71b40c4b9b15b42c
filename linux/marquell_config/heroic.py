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

from .prefixes import Prefix, expand_home, listdir, prefix_inside, prefixes_in
from .wine_builds import WineBuild, builds_below

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Iterator, List, Optional


NAME = "Heroic"


def _read_json(path: str) -> Any:
    if not os.path.isfile(path):
        return None
    import json  # only where Heroic left files

    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError):
        return None



class Heroic:
    def __init__(self, home: str) -> None:
        self.home = home
        self.configs = [
            os.path.join(home, ".config", "heroic"),
            os.path.join(home, ".var", "app", "com.heroicgameslauncher.hgl", "config", "heroic"),
        ]

    def _global_prefix(self, config: str) -> Optional[str]:
        settings = _read_json(os.path.join(config, "config.json"))
        defaults = settings.get("defaultSettings") if isinstance(settings, dict) else None
        prefix = defaults.get("winePrefix") if isinstance(defaults, dict) else None
        return prefix if isinstance(prefix, str) and prefix else None

    def expand(self, path: str) -> str:
        return expand_home(path, self.home)

    def prefixes(self) -> Iterator[Prefix]:
        for config in self.configs:
            shared = self._global_prefix(config)
            games = os.path.join(config, "GamesConfig")
            for name in listdir(games):
                if not name.endswith(".json"):
                    continue
                document = _read_json(os.path.join(games, name))
                if not isinstance(document, dict):
                    continue
                app = name[: -len(".json")]
                settings = document.get(app)
                if not isinstance(settings, dict):
                    continue
                found = settings.get("winePrefix") or shared
                if not isinstance(found, str):
                    continue
                path = prefix_inside(self.expand(found))
                if path is not None:
                    yield Prefix(path, manager=NAME, title=app, wanted_builds=_wanted(settings.get("wineVersion")))
        prefixes = os.path.join(self.home, "Games", "Heroic", "Prefixes")
        for folder in [prefixes] + [os.path.join(prefixes, "default")]:
            for name, path in prefixes_in(folder):
                yield Prefix(path, manager=NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for config in self.configs:
            for kind in ("wine", "proton"):
                yield from builds_below(os.path.join(config, "tools", kind), NAME)


def _wanted(version: Any) -> List[str]:
    """The build that a game's wineVersion names: its program (older
    versions wrote it in single quotes) and its name."""
    if not isinstance(version, dict):
        return []
    wanted = []
    program = version.get("bin")
    if isinstance(program, str) and program:
        wanted.append(program.replace("'", ""))
    name = version.get("name")
    if isinstance(name, str) and name:
        wanted.append(name)
    return wanted
