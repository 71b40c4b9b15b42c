"""Where prefixes and Wine builds come from: plain Wine's own folders and
the prefixes that Wine's own menu entries name, Steam, umu and the game
launchers (Lutris, Heroic, Bottles, PlayOnLinux, CrossOver). Each is a
Source, in a module of its own, which alone knows where its program keeps
things, how it names them, and what a player can do when no build here set
up one of its prefixes. Where it keeps them, its places, is declared in
places.py, which the catalogue reads too."""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator, List, Optional

    from ..host import Home
    from ..wine.builds import WineBuild
    from ..wine.prefix import Prefix
    from .places import Places


class Source:
    """The prefixes and builds of one home that one program keeps.

    NAME is the game launcher's name as the player knows it ("Steam",
    "Lutris", ...), which its prefixes carry, or None for plain Wine.
    ADVICE, for a source with a NAME: what the player can do when none of
    the builds here set up one of its prefixes (so that the build that did
    sets it up again), in whole sentences.
    PLACES: its places (places.py), where alone it reads."""

    NAME: Optional[str] = None
    ADVICE: Optional[str] = None
    PLACES: Places

    def __init__(self, home: Home) -> None:
        self.home = home
        # What could not be read, in words for the player: a prefix may be
        # behind it that the search misses.
        self.problems: List[str] = []
        # What its settings list but is not there (a library on a drive
        # that is not mounted), in words for the player: nothing can be
        # behind it now, and the player may only need to plug a drive in.
        self.missing: List[str] = []

    def folders(self, *names: str) -> List[str]:
        """The folders of its places of those names, in this home."""
        return self.PLACES.folders(self.home, *names)

    def prefixes(self) -> Iterator[Prefix]:
        """Its prefixes, as cheaply as they can be listed (there may be
        hundreds)."""
        return iter(())

    def builds(self) -> Iterator[WineBuild]:
        """The Wine builds it keeps."""
        return iter(())

    def searched(self) -> List[str]:
        """The folders whose every prefix it lists (none for most): the
        search of the home need not walk them again."""
        return []

    def advice(self, prefix: Prefix) -> Optional[str]:
        """What the player can do when none of the builds here set up the
        prefix, one of its own, in the player's language."""
        from ..player.language import _

        return _(self.ADVICE) if self.ADVICE else None

    def details(self, prefix: Prefix) -> Prefix:
        """prefix, one of its own, with what costs more to learn (the
        game's name, the build its settings name), for a prefix that
        matters."""
        return prefix
