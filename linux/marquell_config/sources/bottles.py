"""Bottles: its bottles (each one a Wine prefix) and its runners.

A bottle is <bottles>/<Path>/bottle.yml, written by PyYAML (libyaml's safe
dumper, indent 4): "Runner" names the runner (a folder of <base>/runners,
or "sys-..." for the Wine on the PATH), "Path" the bottle's folder, an
absolute one when "Custom_Path" is true. A bottle kept elsewhere leaves a
placeholder.yml whose "Path" points there; a bottle of the Steam
environment lies in <base>/steam. <bottles> is <base>/bottles, unless
data.yml's custom_bottles_path moves it. <base> is $XDG_DATA_HOME/bottles
(~/.local/share/bottles without it), or the Flatpak's
~/.var/app/com.usebottles.bottles/data/bottles.
"""

from __future__ import annotations

import os

from ..host import listdir
from ..wine.builds import SYSTEM, WineBuild, builds_below
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from ..player.language import N_
from . import Source
from .places import BOTTLES
from .settings_files import read_yaml, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List

    from ..host import Home


class Bottles(Source):
    NAME = "Bottles"
    PLACES = BOTTLES
    ADVICE = N_("Run a program once in that bottle from Bottles, so that its runner sets the prefix up, then run "
                "this again; or install that runner again in Bottles' preferences.")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self.bases = self.folders("bases")

    def bottle_folders(self, base: str) -> List[str]:
        folders = [os.path.join(base, "bottles")]
        custom = string(read_yaml(os.path.join(base, "data.yml"), self.problems), "custom_bottles_path")
        if custom:
            folders.insert(0, custom)
        return folders

    def prefixes(self) -> Iterator[Prefix]:
        for base in self.bases:
            for bottles in self.bottle_folders(base):
                for name in listdir(bottles):
                    folder = os.path.join(bottles, name)
                    settings = read_yaml(os.path.join(folder, "bottle.yml"), self.problems)
                    if not settings:
                        moved = string(read_yaml(os.path.join(folder, "placeholder.yml"), self.problems), "Path")
                        if moved:
                            folder = os.path.dirname(moved) if moved.endswith("bottle.yml") else moved
                            settings = read_yaml(os.path.join(folder, "bottle.yml"), self.problems)
                    path = prefix_inside(folder)
                    if path is not None:
                        yield self._bottle(path, name, settings)
            for name, path in prefixes_in(os.path.join(base, "steam")):
                yield self._bottle(path, name, read_yaml(os.path.join(path, "bottle.yml"), self.problems))

    def _bottle(self, path: str, name: str, settings: Dict[str, Any]) -> Prefix:
        """The bottle's prefix at path, in the folder name, with what its
        bottle.yml says."""
        return Prefix(path, game_launcher=self.NAME, title=string(settings, "Name") or name,
                      wanted_builds=_runner(settings))

    def builds(self) -> Iterator[WineBuild]:
        for base in self.bases:
            yield from builds_below(os.path.join(base, "runners"), self.NAME)


def _runner(settings: Dict[str, Any]) -> List[str]:
    runner = string(settings, "Runner")
    if runner is None:
        return []
    return [SYSTEM] if runner.startswith("sys-") else [runner]
