"""The catalogue of one home: the prefixes and Wine builds of every source
(plain Wine and Wine's own menu entries, Steam, umu and the game
launchers), and the system's Wine; and the search for the prefixes that
hold Marquell's settings, which says, with what it found, what it could not
search."""

from __future__ import annotations

import os

from .sources.bottles import Bottles
from .sources.crossover import CrossOver
from .sources.heroic import Heroic
from .sources.lutris import Lutris
from .sources.plain_wine import PlainWine
from .sources.playonlinux import PlayOnLinux
from .sources.steam import Steam
from .sources.umu import Umu
from .sources.wine_menus import WineMenus
from .wine import prefix as prefixes
from .wine.builds import WineBuild, other_system_builds, system_wine

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple

    from .host import Home
    from .sources import Source
    from .wine.prefix import Prefix


class Search:
    """What the search for Marquell's settings found: prefixes, the prefixes
    that hold them; problems, what it could not read, behind which such a
    prefix may be; missing, what the sources list but is not there (a
    library on a drive that is not mounted). Problems and missing are in
    words for the player."""

    def __init__(self, prefixes: List[Prefix], problems: List[str], missing: List[str]) -> None:
        self.prefixes = prefixes
        self.problems = problems
        self.missing = missing


class Catalogue:
    def __init__(self, home: Home, path: Optional[str]) -> None:
        self.home = home
        self.path = path  # the PATH that the system's Wine is looked for on
        self.plain = PlainWine(home)
        self.sources: List[Source] = [
            self.plain,
            Steam(home),
            Lutris(home),
            Heroic(home),
            Umu(home),
            Bottles(home),
            PlayOnLinux(home),
            CrossOver(home),
            WineMenus(home),
        ]
        self._search: Optional[Search] = None
        self._system: Optional[Tuple[Optional[WineBuild]]] = None
        self._builds: Optional[List[WineBuild]] = None

    def advice(self, game_launcher: Optional[str]) -> Optional[str]:
        """What the player can do when no build here set up a prefix of
        that game launcher's (its source's advice)."""
        return next((source.ADVICE for source in self.sources if source.NAME == game_launcher), None)

    def _routes(self) -> Dict[str, List[Tuple[Source, Prefix]]]:
        """Every known prefix by its real path, with each route to it."""
        routes: Dict[str, List[Tuple[Source, Prefix]]] = {}
        for source in self.sources:
            for prefix in source.prefixes():
                routes.setdefault(os.path.realpath(prefix.path), []).append((source, prefix))
        return routes

    @staticmethod
    def _best(routes: List[Tuple[Source, Prefix]], path: str) -> Prefix:
        """One prefix reached by several routes (a link, two game launchers'
        settings) as the route that says most of it: a game launcher's, one
        that names builds for it, the first found."""
        source, prefix = min(routes, key=lambda route: (route[1].game_launcher is None, not route[1].wanted_builds,
                                                        routes.index(route)))
        return source.details(prefix.replace(path=path))

    def search(self) -> Search:
        """Every prefix in the usual places that holds Marquell's settings,
        once each, by its real path, with what could not be searched (the
        search runs once)."""
        if self._search is None:
            found = []
            unsearched = []  # prefixes whose registry could not be read
            for real, routes in self._routes().items():
                try:
                    holds = prefixes.holds_marquell(real)
                except OSError as error:
                    unsearched.append("The Wine prefix %(prefix)s could not be searched: its registry file %(file)s "
                                      "cannot be read (%(error)s)." % {"prefix": real, "error": error.strerror,
                                                                       "file": os.path.join(real, "user.reg")})
                    continue
                if holds:
                    found.append(self._best(routes, real))
            problems = [problem for source in self.sources for problem in source.problems] + unsearched
            missing = [missing for source in self.sources for missing in source.missing]
            self._search = Search(found, list(dict.fromkeys(problems)), list(dict.fromkeys(missing)))
        return self._search

    def marquell_prefixes(self) -> List[Prefix]:
        return self.search().prefixes

    def problems(self) -> List[str]:
        return self.search().problems

    def about(self, path: str) -> Prefix:
        """What is known of the prefix at path: the game launcher that
        keeps it, when it is one of theirs."""
        routes = self._routes().get(os.path.realpath(path))
        return self._best(routes, path) if routes else prefixes.Prefix(path)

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
