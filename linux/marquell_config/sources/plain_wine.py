"""Prefixes of plain Wine: Wine's default ~/.wine, and winetricks' prefixes
in ${WINE_PREFIXES:-${XDG_DATA_HOME:-~/.local/share}/wineprefixes}, as
winetricks puts them. They belong to no game launcher: the Wine on the PATH
runs them, as plain "wine" would."""

from __future__ import annotations

import os

from ..wine.prefix import DEFAULT, WINETRICKS, Prefix, prefix_inside, prefixes_in
from . import Source

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator, List


class PlainWine(Source):
    def default_prefix(self) -> str:
        return self.home.join(".wine")

    def winetricks_folders(self) -> List[str]:
        chosen = self.home.env.get("WINE_PREFIXES", "")
        folders = [chosen] if os.path.isabs(chosen) else []
        return list(dict.fromkeys(folders + self.home.data_folders("wineprefixes")))

    def prefixes(self) -> Iterator[Prefix]:
        if prefix_inside(self.default_prefix()) == self.default_prefix():
            yield Prefix(self.default_prefix(), keeper=DEFAULT)
        for folder in self.winetricks_folders():
            for _, path in prefixes_in(folder):
                yield Prefix(path, keeper=WINETRICKS)
