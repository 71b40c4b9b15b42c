"""The catalogue of one home: the prefixes and Wine builds of every source
(plain Wine, Steam and the game launchers), and the system's Wine."""

from __future__ import annotations

import os

from .sources.bottles import Bottles
from .sources.crossover import CrossOver
from .sources.heroic import Heroic
from .sources.lutris import Lutris
from .sources.plain_wine import PlainWine
from .sources.playonlinux import PlayOnLinux
from .sources.steam import Steam
from .wine import prefix as prefixes
from .wine.builds import WineBuild, other_system_builds, system_wine

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Tuple

    from .sources import Source
    from .wine.prefix import Prefix


class Catalogue:
    def __init__(self, home: str, path: Optional[str]) -> None:
        self.home = home
        self.path = path  # the PATH that the system's Wine is looked for on
        self.plain = PlainWine(home)
        self.sources: List[Source] = [
            self.plain,
            Steam(home),
            Lutris(home),
            Heroic(home),
            Bottles(home),
            PlayOnLinux(home),
            CrossOver(home),
        ]
        self._system: Optional[Tuple[Optional[WineBuild]]] = None
        self._builds: Optional[List[WineBuild]] = None

    def _known_prefixes(self) -> Iterator[Tuple[Source, Prefix]]:
        for source in self.sources:
            for prefix in source.prefixes():
                yield source, prefix

    def marquell_prefixes(self) -> List[Prefix]:
        """Every prefix in the usual places that holds Marquell's settings,
        once each, by its real path."""
        found: Dict[str, Prefix] = {}
        for source, prefix in self._known_prefixes():
            real = os.path.realpath(prefix.path)
            if real not in found and prefixes.holds_marquell(real):
                found[real] = source.details(prefix.replace(path=real))
        return list(found.values())

    def about(self, path: str) -> Prefix:
        """What is known of the prefix at path: the game launcher that
        keeps it, when it is one of theirs."""
        real = os.path.realpath(path)
        for source, prefix in self._known_prefixes():
            if os.path.realpath(prefix.path) == real:
                return source.details(prefix.replace(path=path))
        return prefixes.Prefix(path)

    def system_wine(self) -> Optional[WineBuild]:
        """The Wine that "wine" starts on the PATH (looked up once)."""
        if self._system is None:
            self._system = (system_wine(self.path),)
        return self._system[0]

    def builds(self) -> List[WineBuild]:
        """The game launchers' builds, then the system's (the Wine on the
        PATH first)."""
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
