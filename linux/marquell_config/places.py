"""Where the prefixes and Wine builds of one home are: plain Wine's, and
those of Steam and the game launchers."""

from __future__ import annotations

import os

from . import bottles, crossover, heroic, lutris, playonlinux, steam
from .plain_wine import PlainWine
from .prefixes import Prefix, holds_marquell
from .wine_builds import WineBuild, other_system_builds, system_wine

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Tuple


class Catalogue:
    def __init__(self, home: str, path: Optional[str]) -> None:
        self.home = home
        self.path = path
        self.plain = PlainWine(home)
        self.steam = steam.Steam(home)
        self.sources = [
            self.plain,
            self.steam,
            lutris.Lutris(home),
            heroic.Heroic(home),
            bottles.Bottles(home),
            playonlinux.PlayOnLinux(home),
            crossover.CrossOver(home),
        ]
        self._system: Optional[Tuple[Optional[WineBuild]]] = None
        self._builds: Optional[List[WineBuild]] = None

    def known_prefixes(self) -> Iterator[Prefix]:
        for source in self.sources:
            yield from source.prefixes()

    def marquell_prefixes(self) -> List[Prefix]:
        """Every prefix in the usual places that holds Marquell's settings,
        once each, by its real path."""
        found: Dict[str, Prefix] = {}
        for prefix in self.known_prefixes():
            real = os.path.realpath(prefix.path)
            if real in found:
                continue
            if holds_marquell(real):
                prefix.path = real
                found[real] = prefix
        for prefix in found.values():
            self.steam.describe(prefix)
        return list(found.values())

    def about(self, path: str) -> Prefix:
        """What is known of the prefix at path: the launcher that keeps it,
        when it is one of theirs."""
        real = os.path.realpath(path)
        for prefix in self.known_prefixes():
            if os.path.realpath(prefix.path) == real:
                prefix.path = path
                self.steam.describe(prefix)
                return prefix
        return Prefix(path)

    def system_wine(self) -> Optional[WineBuild]:
        """The Wine that "wine" starts on the PATH (looked up once)."""
        if self._system is None:
            self._system = (system_wine(self.path),)
        return self._system[0]

    def builds(self) -> List[WineBuild]:
        """The launchers' builds, then the system's (the Wine on the PATH
        first)."""
        if self._builds is None:
            builds: List[WineBuild] = []
            for source in self.sources:
                builds.extend(source.builds())
            system = self.system_wine()
            if system is not None:
                builds.append(system)
            builds.extend(other_system_builds())
            self._builds = builds
        return self._builds
