"""Prefixes of plain Wine: Wine's default ~/.wine, and winetricks' prefixes
in ${WINE_PREFIXES:-${XDG_DATA_HOME:-~/.local/share}/wineprefixes}, as
winetricks puts them. They belong to no game launcher: the Wine on the PATH
runs them, as plain "wine" would."""

from __future__ import annotations

from ..wine.prefix import DEFAULT, WINETRICKS, Prefix, prefix_inside, prefixes_in
from . import Source
from .places import PLAIN_WINE

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator


class PlainWine(Source):
    PLACES = PLAIN_WINE

    def default_prefix(self) -> str:
        (default,) = self.folders("default")
        return default

    def prefixes(self) -> Iterator[Prefix]:
        if prefix_inside(self.default_prefix()) == self.default_prefix():
            yield Prefix(self.default_prefix(), keeper=DEFAULT)
        for folder in self.folders("winetricks"):
            for _, path in prefixes_in(folder):
                yield Prefix(path, keeper=WINETRICKS)
