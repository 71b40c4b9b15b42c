"""Which Wine build runs a prefix.

The one whose wine.inf carries the prefix's time stamp set the prefix up,
and starts in it without updating it. Where several carry it (copies of one
build), the one that the prefix's game launcher names for it is taken, then
one of that game launcher's own, then the system's.
"""

from __future__ import annotations

import os

from .builds import SYSTEM, WineBuild
from .prefix import Prefix, update_stamp

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, List, Optional, Tuple

    # The builds here of one owner (SYSTEM or a game launcher's name), or
    # of every owner for None.
    Builds = Callable[[Optional[str]], List[WineBuild]]


class BuildChoice:
    """The build for a prefix, the prefix's stamp, and whether the build
    updates the prefix before it runs anything there (the Wine on the PATH
    for a prefix that another Wine set up)."""

    def __init__(self, build: Optional[WineBuild], stamp: Optional[str], updates_prefix: bool = False) -> None:
        self.build = build
        self.stamp = stamp
        self.updates_prefix = updates_prefix


def matches(build: WineBuild, wanted: str) -> bool:
    """Whether a game launcher's name or path for a build means this one."""
    if wanted == SYSTEM:
        return build.owner == SYSTEM
    if os.sep in wanted:
        real = os.path.realpath(wanted)
        return any(real == folder or real.startswith(folder + os.sep) for folder in (build.folder, build.root))
    names = {name.casefold() for name in [build.name, os.path.basename(build.folder)] + build.aliases}
    return wanted.casefold() in names


def _rank(build: WineBuild, prefix: Prefix, index: int) -> Tuple[int, bool, int]:
    hinted = [i for i, wanted in enumerate(prefix.wanted_builds) if matches(build, wanted)]
    own = build.owner == (prefix.game_launcher or SYSTEM)
    return (hinted[0] if hinted else len(prefix.wanted_builds), not own, index)


def best(builds: List[WineBuild], prefix: Prefix) -> Optional[WineBuild]:
    if not builds:
        return None
    return min(builds, key=lambda build: _rank(build, prefix, builds.index(build)))


def choose_build(prefix: Prefix, named: bool, builds: Builds, system: Optional[WineBuild]) -> BuildChoice:
    """The build to run prefix with; build None when there is none that
    may: a game launcher's prefix that no build here set up, unless the
    player named the prefix in WINEPREFIX, in which case (and for plain
    Wine's prefixes) the Wine on the PATH runs it, as plain "wine" would.
    Other owners' builds are listed only where those of the prefix's own
    may not be enough (a plain Wine prefix never needs a game launcher's)."""
    if not prefix.exists:
        return BuildChoice(system, None)
    stamp = update_stamp(prefix.path)
    if stamp == "disable":
        # Wine never updates such a prefix: the game launcher's own build
        # if it names one, else the Wine on the PATH.
        hinted = [build for build in builds(None) if any(matches(build, wanted) for wanted in prefix.wanted_builds)] \
            if prefix.wanted_builds else []
        return BuildChoice(best(hinted, prefix) or system or best(builds(None), prefix), stamp)
    if stamp:
        # Where the prefix's game launcher names no build, one of its own
        # owner that carries the stamp comes before every other.
        found = None
        if not prefix.wanted_builds:
            found = best([build for build in builds(prefix.game_launcher or SYSTEM) if build.stamp() == stamp], prefix)
        if found is None:
            found = best([build for build in builds(None) if build.stamp() == stamp], prefix)
        if found is not None:
            return BuildChoice(found, stamp)
    if prefix.game_launcher is None or named:
        return BuildChoice(system, stamp, updates_prefix=system is not None)
    return BuildChoice(None, stamp)
