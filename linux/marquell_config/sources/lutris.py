"""Lutris: the prefixes of its Wine games and its Wine runners.

A game's settings are <config>/games/<slug>-<time>.yml, written by PyYAML:
"game: prefix:" names the prefix (else it lies above "game: exe:"), and
"wine: version:" the runner, else <config>/runners/wine.yml names it.
<config> is ~/.config/lutris where that folder exists, else
~/.local/share/lutris (Lutris 0.5.15 and later); the Flatpak keeps both under
~/.var/app/net.lutris.Lutris. Runners are <data>/runners/wine/<version>
(Protons too since 0.5.20; runners/proton before), or where runner_dir in
lutris.conf says. New games go to ~/Games/<slug> unless system.yml's
game_path says otherwise.
"""

from __future__ import annotations

import os

from ..host import expand_home, listdir
from ..wine.builds import WineBuild, builds_below
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from . import Source
from .settings_files import mapping, read_yaml, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List, Optional


class Lutris(Source):
    NAME = "Lutris"

    def __init__(self, home: str) -> None:
        super().__init__(home)
        native = (os.path.join(home, ".config", "lutris"), os.path.join(home, ".local", "share", "lutris"))
        flatpak = os.path.join(home, ".var", "app", "net.lutris.Lutris")
        sandboxed = (os.path.join(flatpak, "config", "lutris"), os.path.join(flatpak, "data", "lutris"))
        # (config folder, data folder) of each installation; both config
        # folders are read, as files are not moved when Lutris changes.
        self.installations = [(native[0], native[1]), (native[1], native[1]), (sandboxed[0], sandboxed[1]),
                              (sandboxed[1], sandboxed[1])]

    def expand(self, path: str) -> str:
        return expand_home(path, self.home)

    def prefixes(self) -> Iterator[Prefix]:
        seen = set()
        for config, _ in self.installations:
            if config in seen:
                continue
            seen.add(config)
            default = string(mapping(read_yaml(os.path.join(config, "runners", "wine.yml")).get("wine")), "version")
            games = os.path.join(config, "games")
            for name in listdir(games):
                if not name.endswith(".yml"):
                    continue
                document = read_yaml(os.path.join(games, name))
                game = mapping(document.get("game"))
                version = string(mapping(document.get("wine")), "version") or default
                path = self._game_prefix(game)
                if path is not None:
                    slug = name[: -len(".yml")].rsplit("-", 1)[0]
                    yield Prefix(path, game_launcher=self.NAME, title=slug, wanted_builds=[version] if version else [])
        for root in self._game_roots():
            for name, path in prefixes_in(root):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def _game_prefix(self, game: Dict[str, Any]) -> Optional[str]:
        prefix = string(game, "prefix")
        if prefix:
            return prefix_inside(self.expand(prefix))
        exe = string(game, "exe")
        if exe and os.path.isabs(self.expand(exe)):
            # Lutris looks for the prefix above the game's program.
            folder = os.path.dirname(self.expand(exe))
            while folder not in ("/", ""):
                for candidate in (folder, os.path.join(folder, "prefix"), os.path.join(folder, "pfx")):
                    if os.path.isdir(os.path.join(candidate, "drive_c")) and prefix_inside(candidate) == candidate:
                        return candidate
                folder = os.path.dirname(folder)
        return None

    def _game_roots(self) -> List[str]:
        """~/Games, and where system.yml's game_path puts new games."""
        roots = [os.path.join(self.home, "Games")]
        for config, _ in self.installations:
            game_path = string(mapping(read_yaml(os.path.join(config, "system.yml")).get("system")), "game_path")
            if game_path:
                roots.append(self.expand(game_path))
        return list(dict.fromkeys(roots))

    def runner_folders(self) -> List[str]:
        folders = []
        for config, data in self.installations:
            runners = os.path.join(data, "runners")
            conf = os.path.join(config, "lutris.conf")
            if os.path.isfile(conf):
                import configparser  # Lutris' own settings, an INI file

                settings = configparser.ConfigParser(interpolation=None)
                try:
                    settings.read(conf, encoding="utf-8")
                    runners = self.expand(settings.get("lutris", "runner_dir", fallback=runners) or runners)
                except (configparser.Error, UnicodeDecodeError):
                    pass
            folders += [os.path.join(runners, "wine"), os.path.join(runners, "proton")]
        return list(dict.fromkeys(folders))

    def builds(self) -> Iterator[WineBuild]:
        for folder in self.runner_folders():
            yield from builds_below(folder, self.NAME)
