"""Prefixes of plain Wine: Wine's default ~/.wine, and winetricks' prefixes
in ~/.local/share/wineprefixes. They belong to no launcher: the Wine on the
PATH runs them, as plain "wine" would."""

from __future__ import annotations

import os

from .prefixes import Prefix, prefix_inside
from .wine_builds import WineBuild

# Type names for checkers only: importing typing (and the re module that it
# brings) would cost every start of the launcher several milliseconds.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Iterator



class PlainWine:
    def __init__(self, home: str) -> None:
        self.home = home

    def default_prefix(self) -> str:
        return os.path.join(self.home, ".wine")

    def prefixes(self) -> Iterator[Prefix]:
        if prefix_inside(self.default_prefix()) == self.default_prefix():
            yield Prefix(self.default_prefix())
        winetricks = os.path.join(self.home, ".local", "share", "wineprefixes")
        try:
            names = sorted(os.listdir(winetricks))
        except OSError:
            return
        for name in names:
            path = prefix_inside(os.path.join(winetricks, name))
            if path:
                yield Prefix(path)

    def builds(self) -> Iterator[WineBuild]:
        return iter(())
