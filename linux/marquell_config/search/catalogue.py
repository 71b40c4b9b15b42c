"""The catalogue of one home: the prefixes and Wine builds of every source
(plain Wine and Wine's own menu entries, Steam, umu and the game
launchers), and the system's Wine; and the search for the prefixes that
hold Marquell's settings, which says, with what it found, what it could not
search."""

from __future__ import annotations

import os

from ..files import UnfitFile
from ..host import RealPaths
from ..player.language import _, sentences
from ..player.visible import escaped
from ..sources.places import SOURCES
from ..sources.plain_wine import PlainWine
from ..wine import prefix as prefixes
from ..wine.builds import SYSTEM, WineBuild, other_system_builds, system_wine
from ..wine.registry_files import RegistryFiles

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Collection, Dict, List, Optional, Sequence, Set, Tuple

    from ..host import Home
    from ..sources import Source
    from ..wine.prefix import Prefix
    from .cache import SearchCache


class Search:
    """What the search for Marquell's settings found: prefixes, the prefixes
    that hold them; problems, what it could not read, behind which such a
    prefix may be; missing, what the sources list but is not there (a
    library on a drive that is not mounted). Problems and missing are in
    words for the player. without_settings: the paths of those prefixes
    whose Marquell keys hold no value; unreadable, those of the prefixes
    whose registry could not be read (among the problems). The search of
    the home (home_search) says too whether its prefixes are those that an
    earlier one found (remembered), and what it has to say of itself
    (home), in words for the player."""

    def __init__(self, prefixes: List[Prefix], problems: List[str], missing: List[str],
                 without_settings: Collection[str] = (), unreadable: Collection[str] = (), remembered: bool = False,
                 home: Sequence[str] = ()) -> None:
        self.prefixes = prefixes
        self.problems = problems
        self.missing = missing
        self.without_settings = set(without_settings)
        self.unreadable = set(unreadable)
        self.remembered = remembered
        self.home = list(home)


def present_sources(home: Home) -> List[Source]:
    """The sources of the game launchers (and Wine's menu entries) that may
    hold something here: those of which one place (sources/places.py) is
    there. The others' modules are not even imported: a start costs only
    what this home has."""
    found = []
    for places in SOURCES:
        if places.present(home):
            imported = __import__("sources." + places.module, globals(), None, [places.source], 2)
            found.append(getattr(imported, places.source)(home))
    return found


class Catalogue:
    def __init__(self, home: Home, path: Optional[str]) -> None:
        self.home = home
        self.path = path  # the PATH that the system's Wine is looked for on
        self.plain = PlainWine(home)
        self.sources: List[Source] = [self.plain] + present_sources(home)
        self._search: Optional[Search] = None
        self._system: Optional[Tuple[Optional[WineBuild]]] = None
        self._builds: Dict[str, List[WineBuild]] = {}  # by owner
        self._files: Dict[str, RegistryFiles] = {}  # by the prefix's path
        self._real = RealPaths()
        self._prefixes: Optional[Dict[str, List[Tuple[Source, Prefix]]]] = None
        self._cache: Optional[SearchCache] = None  # the search's, once it has run

    def advice(self, prefix: Prefix) -> Optional[str]:
        """What the player can do when no build here set up the prefix, one
        of a game launcher's (its source's advice)."""
        return next((source.advice(prefix) for source in self.sources if source.NAME == prefix.game_launcher
                     and source.ADVICE), None)

    def _found(self) -> Dict[str, List[Tuple[Source, Prefix]]]:
        """Every known prefix by its path as its source found it, with each
        route to it (listed once a start)."""
        if self._prefixes is None:
            self._prefixes = {}
            for source in self.sources:
                for prefix in source.prefixes():
                    self._prefixes.setdefault(prefix.path, []).append((source, prefix))
        return self._prefixes

    def _routes(self) -> Dict[str, List[Tuple[Source, Prefix]]]:
        """Every known prefix by its real path, with each route to it."""
        routes: Dict[str, List[Tuple[Source, Prefix]]] = {}
        for path, found in self._found().items():
            routes.setdefault(self._real.of(path), []).extend(found)
        return routes

    @staticmethod
    def _best(routes: List[Tuple[Source, Prefix]], path: str) -> Prefix:
        """One prefix reached by several routes (a link, two game launchers'
        settings) as the route that says most of it: a game launcher's, one
        that names builds for it, the first found."""
        source, prefix = min(routes, key=lambda route: (route[1].game_launcher is None, not route[1].wanted_builds,
                                                        routes.index(route)))
        return source.details(prefix.replace(path=path))

    def registry_files(self, path: str) -> RegistryFiles:
        """The registry files of the prefix at path, read once a start."""
        if path not in self._files:
            self._files[path] = RegistryFiles(path)
        return self._files[path]

    def search(self) -> Search:
        """Every prefix in the usual places that holds Marquell's settings,
        once each, by its real path, with what could not be searched (the
        search runs once a start). What earlier starts learnt of the
        registry files is taken where they have not changed since; a prefix
        that the cache says holds the settings is read to see that it does,
        as a start may use it: where one does not (it changed without a
        trace in its size, time or inode), the search is made again
        without the cache."""
        if self._search is None:
            from .cache import SearchCache

            cache = SearchCache.of(self.home)
            found, taken, unsearched = self._searched(cache)
            if any(not prefixes.holds_marquell(self.registry_files(prefix.path)) for prefix in taken):
                cache = cache.forget()
                found, _taken, unsearched = self._searched(cache)
            cache.save()
            self._cache = cache
            problems = [problem for source in self.sources for problem in source.problems] + list(unsearched.values())
            missing = [missing for source in self.sources for missing in source.missing]
            empty = [prefix.path for prefix in found if not prefixes.holds_settings(self.registry_files(prefix.path))]
            self._search = Search(found, list(dict.fromkeys(problems)), list(dict.fromkeys(missing)), empty,
                                  list(unsearched))
        return self._search

    def _searched(self, cache: SearchCache) -> Tuple[List[Prefix], List[Prefix], Dict[str, str]]:
        """The prefixes that hold Marquell's settings, by their real path,
        those of them that the cache said so of, and the prefixes whose
        registry could not be read, by their real path, with why, in words
        for the player. Each prefix is
        looked up in the cache by its path as found; only those that the
        cache does not know as they are, and those that hold the settings,
        by their real path too (a library may hold thousands), and each real
        prefix is read once."""
        holders: Dict[str, List[Tuple[Source, Prefix]]] = {}
        taken_paths = set()
        unsearched: Dict[str, str] = {}
        answers: Dict[str, bool] = {}  # what this search read, by the prefix's real path

        def read(files: RegistryFiles) -> bool:
            real = self._real.of(files.path)
            if real not in answers:
                # Kept for the rest of the start only where the settings
                # are: the others' files may be hundreds of megabytes in all.
                read_files = self._files.get(real) or RegistryFiles(real)
                answers[real] = prefixes.holds_marquell(read_files)
                if answers[real]:
                    self._files[real] = read_files
            return answers[real]

        for path, known in self._found().items():
            try:
                holds, cached = cache.holds(RegistryFiles(path), read)
            except OSError as error:
                real = self._real.of(path)
                unsearched.setdefault(real, _unreadable(real, error))
                continue
            if holds:
                real = self._real.of(path)
                holders.setdefault(real, []).extend(known)
                if cached:
                    taken_paths.add(real)
        found = [self._best(known, real) for real, known in holders.items()]
        taken = [prefix for prefix in found if prefix.path in taken_paths]
        return found, taken, unsearched

    def holders(self, paths: List[str]) -> Tuple[List[str], Dict[str, str]]:
        """Those of the prefixes at paths (real ones) that hold Marquell's
        settings, with the prefixes whose registry could not be read, with
        why, in words for the player; taken from the search's cache as the
        search takes them, and kept there."""
        from .cache import SearchCache

        cache = self._cache or SearchCache.of(self.home)
        found: List[str] = []
        unsearched: Dict[str, str] = {}
        for path in paths:
            files = self._files.get(path) or RegistryFiles(path)
            try:
                holds, _cached = cache.holds(files, prefixes.holds_marquell)
            except OSError as error:
                unsearched.setdefault(path, _unreadable(path, error))
                continue
            if holds:
                self._files[path] = files  # read once a start, by every reader
                found.append(path)
        cache.save()
        return found, unsearched

    def searched_places(self) -> Set[str]:
        """The real paths of the folders that the rules searched whole:
        every prefix they found, and the folders whose every prefix their
        sources looked at (Steam's compatdata)."""
        places = {self._real.of(path) for path in self._found()}
        for source in self.sources:
            places.update(os.path.realpath(folder) for folder in source.searched())
        return places

    def about(self, path: str) -> Prefix:
        """What is known of the prefix at path: the game launcher that
        keeps it, when it is one of theirs."""
        routes = self._routes().get(self._real.of(path))
        return self._best(routes, path) if routes else prefixes.Prefix(path)

    def system_wine(self) -> Optional[WineBuild]:
        """The Wine that "wine" starts on the PATH (looked up once)."""
        if self._system is None:
            self._system = (system_wine(self.path),)
        return self._system[0]

    def builds(self, owner: Optional[str] = None) -> List[WineBuild]:
        """The game launchers' builds, then the system's (the Wine on the
        PATH first); only those of owner (SYSTEM, or a game launcher's
        name) where it is given, which lists no other source's. Each
        source's are listed once."""
        if owner is None:
            return [build for source in self.sources if source.NAME for build in self.builds(source.NAME)] + \
                self.builds(SYSTEM)
        if owner not in self._builds:
            if owner == SYSTEM:
                system = self.system_wine()
                self._builds[owner] = ([system] if system is not None else []) + other_system_builds()
            else:
                self._builds[owner] = [build for source in self.sources if source.NAME == owner
                                       for build in source.builds()]
        return self._builds[owner]


def _unreadable(prefix: str, error: OSError) -> str:
    """Why the prefix (its real path) could not be searched, and what the
    player can do, in words for the player."""
    file = os.path.join(prefix, "user.reg")
    return sentences(_("The Wine prefix %(prefix)s could not be searched: its registry file %(file)s cannot be read "
                       "(%(error)s).") % {"prefix": escaped(prefix), "error": error.strerror, "file": escaped(file)},
                     # (No right of the player's is missing to a file that is no regular one.)
                     None if isinstance(error, UnfitFile) else prefixes.access_advice(file))
