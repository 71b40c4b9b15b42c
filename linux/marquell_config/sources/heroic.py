"""Heroic Games Launcher: the prefixes of its games and its Wine builds.

Its folder is $XDG_CONFIG_HOME/heroic (~/.config/heroic without it), or
the Flatpak's ~/.var/app/com.heroicgameslauncher.hgl/config/heroic. A game's
settings are GamesConfig/<appName>.json, JSON of the form {"<appName>":
{"winePrefix": ..., "wineVersion": {"bin": ..., "name": ..., "type": ...}}};
without a winePrefix, config.json's defaultSettings.winePrefix applies. For
a Proton, the prefix is the pfx folder in winePrefix (a link to itself when
umu made it). Heroic replaces the first ~ of a prefix's path with the home.
New games' prefixes go below defaultSettings.defaultWinePrefixDir (older
versions: defaultWinePrefix), ~/Games/Heroic/Prefixes at first; the builds
are in tools/wine and tools/proton. The games' titles are in each store's
files: legendaryConfig/legendary/installed.json (Epic),
store_cache/gog_library.json (GOG), nile_config/nile/library.json (Amazon)
and sideload_apps/library.json (added by hand).
"""

from __future__ import annotations

import os

from ..host import listdir
from ..wine.builds import WineBuild, builds_below
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from ..player.language import N_
from . import Source
from .places import HEROIC
from .settings_files import load_json, mapping, read_json, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List

    from ..host import Home


class Heroic(Source):
    NAME = "Heroic"
    PLACES = HEROIC
    ADVICE = N_("Start the game once from Heroic, so that its Wine or Proton sets the prefix up, then run this "
                "again; or install that version again in Heroic's Wine Manager.")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self.configs = self.folders("settings")

    def expand(self, path: str) -> str:
        return path.replace("~", self.home.path, 1)

    def _defaults(self, config: str) -> Dict[str, Any]:
        return mapping(read_json(os.path.join(config, "config.json"), self.problems).get("defaultSettings"))

    def prefixes(self) -> Iterator[Prefix]:
        folders = self.folders("prefixes")
        for config in self.configs:
            defaults = self._defaults(config)
            shared = string(defaults, "winePrefix")
            for key in ("defaultWinePrefixDir", "defaultWinePrefix"):
                folder = string(defaults, key)
                if folder:
                    folders.append(self.expand(folder))
            games = os.path.join(config, "GamesConfig")
            for name in listdir(games):
                if not name.endswith(".json"):
                    continue
                app = name[: -len(".json")]
                settings = mapping(read_json(os.path.join(games, name), self.problems).get(app))
                found = string(settings, "winePrefix") or shared
                if found is None:
                    continue
                path = prefix_inside(self.expand(found))
                if path is not None:
                    yield Prefix(path, game_launcher=self.NAME, title=app,
                                 wanted_builds=_wanted(settings.get("wineVersion")), origin=os.path.join(games, name))
        for folder in dict.fromkeys(folders + [os.path.join(folders[0], "default")]):
            for name, path in prefixes_in(folder):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def details(self, prefix: Prefix) -> Prefix:
        """The game's title, as its store keeps it, for a prefix that a
        game's settings (its origin) name."""
        if prefix.origin is None:
            return prefix
        config = os.path.dirname(os.path.dirname(prefix.origin))
        app = os.path.basename(prefix.origin)[: -len(".json")]
        title = store_titles(config).get(app)
        return prefix.replace(title=title) if title else prefix

    def builds(self) -> Iterator[WineBuild]:
        for config in self.configs:
            for kind in ("wine", "proton"):
                yield from builds_below(os.path.join(config, "tools", kind), self.NAME)


def store_titles(config: str) -> Dict[str, str]:
    """appName: title, from every store's files in Heroic's folder (which
    name no prefix: one that cannot be read is no problem of the search)."""
    titles: Dict[str, str] = {}
    installed = read_json(os.path.join(config, "legendaryConfig", "legendary", "installed.json"), None)
    for app, entry in installed.items():
        _title(titles, app, mapping(entry).get("title"))
    for relative in (("store_cache", "gog_library.json"), ("sideload_apps", "library.json")):
        for entry in _list(read_json(os.path.join(config, *relative), None).get("games")):
            _title(titles, mapping(entry).get("app_name"), mapping(entry).get("title"))
    for entry in _list(load_json(os.path.join(config, "nile_config", "nile", "library.json"), None)):
        product = mapping(mapping(entry).get("product"))
        _title(titles, product.get("id"), product.get("title"))
    return titles


def _title(titles: Dict[str, str], app: Any, title: Any) -> None:
    if isinstance(app, str) and isinstance(title, str) and title:
        titles.setdefault(app, title)


def _list(value: Any) -> List[Any]:
    return value if isinstance(value, list) else []


def _wanted(version: Any) -> List[str]:
    """The build that a game's wineVersion names: its program (older
    versions wrote it in single quotes) and its name."""
    version = mapping(version)
    program, name = string(version, "bin"), string(version, "name")
    return ([program.replace("'", "")] if program else []) + ([name] if name else [])
