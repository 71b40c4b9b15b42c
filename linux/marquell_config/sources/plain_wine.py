"""Prefixes of plain Wine: Wine's default ~/.wine, and winetricks' prefixes
in ~/.local/share/wineprefixes. They belong to no game launcher: the Wine
on the PATH runs them, as plain "wine" would."""

from __future__ import annotations

import os

from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from . import Source

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator


class PlainWine(Source):
    def default_prefix(self) -> str:
        return os.path.join(self.home, ".wine")

    def prefixes(self) -> Iterator[Prefix]:
        if prefix_inside(self.default_prefix()) == self.default_prefix():
            yield Prefix(self.default_prefix())
        for _, path in prefixes_in(os.path.join(self.home, ".local", "share", "wineprefixes")):
            yield Prefix(path)
