"""Bottles: its bottles (each one a Wine prefix) and its runners.

A bottle is <bottles>/<Path>/bottle.yml, written by PyYAML (libyaml's safe
dumper, indent 4): "Runner" names the runner (a folder of <base>/runners,
or "sys-..." for the Wine on the PATH), "Path" the bottle's folder, an
absolute one when "Custom_Path" is true. A bottle kept elsewhere leaves a
placeholder.yml whose "Path" points there. <bottles> is <base>/bottles
unless data.yml's custom_bottles_path moves it; <base> is
~/.local/share/bottles, or the Flatpak's
~/.var/app/com.usebottles.bottles/data/bottles.
"""

from __future__ import annotations

import os

from .prefixes import Prefix, listdir, prefix_inside
from .wine_builds import SYSTEM, WineBuild, builds_below

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List, Optional


NAME = "Bottles"


def _read_yaml(path: str) -> Dict[str, Any]:
    if not os.path.isfile(path):
        return {}
    from . import block_yaml  # only where Bottles left files

    try:
        document = block_yaml.load(path)
    except (OSError, UnicodeDecodeError, block_yaml.FormatError):
        return {}
    return document if isinstance(document, dict) else {}



class Bottles:
    def __init__(self, home: str) -> None:
        self.bases = [
            os.path.join(home, ".local", "share", "bottles"),
            os.path.join(home, ".var", "app", "com.usebottles.bottles", "data", "bottles"),
        ]

    def bottle_folders(self, base: str) -> List[str]:
        folders = [os.path.join(base, "bottles")]
        custom = _read_yaml(os.path.join(base, "data.yml")).get("custom_bottles_path")
        if isinstance(custom, str) and custom:
            folders.insert(0, custom)
        return folders

    def prefixes(self) -> Iterator[Prefix]:
        for base in self.bases:
            for bottles in self.bottle_folders(base):
                for name in listdir(bottles):
                    folder = os.path.join(bottles, name)
                    settings = _read_yaml(os.path.join(folder, "bottle.yml"))
                    if not settings:
                        moved = _read_yaml(os.path.join(folder, "placeholder.yml")).get("Path")
                        if isinstance(moved, str) and moved:
                            folder = os.path.dirname(moved) if moved.endswith("bottle.yml") else moved
                            settings = _read_yaml(os.path.join(folder, "bottle.yml"))
                    path = prefix_inside(folder)
                    if path is not None:
                        yield Prefix(path, manager=NAME, title=_string(settings, "Name") or name,
                                     wanted_builds=_runner(settings))

    def builds(self) -> Iterator[WineBuild]:
        for base in self.bases:
            yield from builds_below(os.path.join(base, "runners"), NAME)


def _string(settings: Dict[str, Any], key: str) -> Optional[str]:
    value = settings.get(key)
    return value if isinstance(value, str) and value else None


def _runner(settings: Dict[str, Any]) -> List[str]:
    runner = _string(settings, "Runner")
    if runner is None:
        return []
    return [SYSTEM] if runner.startswith("sys-") else [runner]
