"""Which Wine build runs a prefix, and why: the one decision that keeps a
game's prefix as its game launcher set it up.

The build whose wine.inf carries the prefix's time stamp set the prefix up,
and starts in it without updating it. Where several carry it (copies of one
build), TIE_BREAKS decides, in its order; the hints of the prefix's game
launcher (in the order its source gives them) and the order in which the
catalogue lists the builds are the data it works on, not rules of their
own.
"""

from __future__ import annotations

import os

from .builds import SYSTEM, WineBuild
from .prefix import Prefix, update_stamp

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, List, Optional, Sequence, Tuple

    # The builds here of one owner (SYSTEM or a game launcher's name), or
    # of every owner for None.
    Builds = Callable[[Optional[str]], List[WineBuild]]


class BuildChoice:
    """The build for a prefix (None where none may run it), the prefix's
    stamp (None for a new prefix or one without .update-timestamp), whether
    the build updates the prefix before it runs anything there (the Wine on
    the PATH for a prefix that another Wine set up), and why it was chosen,
    in words for the player."""

    def __init__(self, build: Optional[WineBuild], stamp: Optional[str], why: str,
                 updates_prefix: bool = False) -> None:
        self.build = build
        self.stamp = stamp
        self.why = why
        self.updates_prefix = updates_prefix


def matches(build: WineBuild, wanted: str) -> bool:
    """Whether a game launcher's name or path for a build means this one.
    A path means the build whose folder or root holds it, both sides taken
    through their links (the path as the game launcher wrote it, the build
    as it was found)."""
    if wanted == SYSTEM:
        return build.owner == SYSTEM
    if os.sep in wanted:
        real = os.path.realpath(wanted)
        return any(real == folder or real.startswith(folder + os.sep)
                   for folder in {os.path.realpath(build.folder), os.path.realpath(build.root)})
    names = {name.casefold() for name in [build.name, os.path.basename(build.folder)] + build.aliases}
    return wanted.casefold() in names


class _Candidate:
    def __init__(self, build: WineBuild, prefix: Prefix, index: int) -> None:
        self.build = build
        self.hint = next((i for i, wanted in enumerate(prefix.wanted_builds) if matches(build, wanted)),
                         len(prefix.wanted_builds))
        self.own = build.owner == (prefix.game_launcher or SYSTEM)
        self.index = index


# Among builds that may run the prefix, best first: each tie-break is a
# rule for the player and a key, smaller is better; a later one counts only
# where all before it are equal.
TIE_BREAKS: Tuple[Tuple[str, Callable[[_Candidate], int]], ...] = (
    ("the first build that the prefix's game launcher names for it", lambda candidate: candidate.hint),
    ("one of the prefix's game launcher's own builds", lambda candidate: 0 if candidate.own else 1),
    ("the Wine that \"wine\" starts on the PATH", lambda candidate: 0 if candidate.build.command else 1),
    ("the build found first", lambda candidate: candidate.index),
)


def _key(candidate: _Candidate) -> Tuple[int, ...]:
    return tuple(key(candidate) for _, key in TIE_BREAKS)


def best(builds: Sequence[WineBuild], prefix: Prefix) -> Tuple[Optional[WineBuild], str]:
    """The best of builds for prefix, and the tie-break that chose it
    ("" where there was one build alone)."""
    if not builds:
        return None, ""
    candidates = sorted((_Candidate(build, prefix, index) for index, build in enumerate(builds)), key=_key)
    if len(candidates) == 1:
        return candidates[0].build, ""
    first, second = _key(candidates[0]), _key(candidates[1])
    rule = next(name for (name, _), mine, theirs in zip(TIE_BREAKS, first, second) if mine != theirs)
    return candidates[0].build, rule


def _among(count: int, rule: str, which: str) -> str:
    """Why the best of count builds was chosen, by the tie-break rule
    ("" for a build alone); which says what the builds are."""
    if not rule:
        return "as the only build here %(which)s" % {"which": which}
    return "chosen among the %(count)d builds here %(which)s as %(rule)s" % {"count": count, "which": which,
                                                                            "rule": rule}


def choose_build(prefix: Prefix, named: bool, builds: Builds, system: Optional[WineBuild]) -> BuildChoice:
    """The build to run prefix with; build None when there is none that
    may: a game launcher's prefix that no build here set up, unless the
    player named the prefix in WINEPREFIX, in which case (and for plain
    Wine's prefixes) the Wine on the PATH runs it, as plain "wine" would.
    Other owners' builds are listed only where those of the prefix's own
    may not be enough (a plain Wine prefix never needs a game launcher's)."""
    if not prefix.exists:
        return BuildChoice(system, None, "a new prefix, which the Wine on the PATH makes")
    stamp = update_stamp(prefix.path)
    if stamp == "disable":
        # Wine never updates such a prefix: the game launcher's own build
        # if it names one, else the Wine on the PATH.
        hinted = [build for build in builds(None) if any(matches(build, wanted) for wanted in prefix.wanted_builds)] \
            if prefix.wanted_builds else []
        found, rule = best(hinted, prefix)
        if found is not None:
            return BuildChoice(found, stamp, "Wine never updates this prefix, and its game launcher names this build, "
                                             + _among(len(hinted), rule, "that it names"))
        if system is not None:
            return BuildChoice(system, stamp, "Wine never updates this prefix, and its game launcher names no build "
                                              "here, so the Wine on the PATH")
        everything = builds(None)
        found, rule = best(everything, prefix)
        return BuildChoice(found, stamp, "Wine never updates this prefix, and there is no Wine on the PATH, so the "
                                         "build " + _among(len(everything), rule, "there is"))
    if stamp:
        if not prefix.wanted_builds:
            # Where the prefix's game launcher names no build, one of that
            # game launcher's own (the system's, for plain Wine's prefix)
            # comes first anyway: the others need not even be listed.
            owner = prefix.game_launcher or SYSTEM
            own = [build for build in builds(owner) if build.stamp() == stamp]
            found, rule = best(own, prefix)
            if found is not None:
                whose = "the system's Wine builds" if owner == SYSTEM else "%s's own builds" % owner
                if rule:
                    why = ("the build that set the prefix up, chosen among the %(count)d of %(whose)s whose "
                           "wine.inf carries its stamp as %(rule)s" % {"count": len(own), "whose": whose,
                                                                      "rule": rule})
                else:
                    why = ("the build that set the prefix up, as %(rule)s: the only one of %(whose)s whose "
                           "wine.inf carries its stamp, and those come first, so no other was looked at"
                           % {"rule": TIE_BREAKS[1][0], "whose": whose})
                return BuildChoice(found, stamp, why)
        stamped = [build for build in builds(None) if build.stamp() == stamp]
        found, rule = best(stamped, prefix)
        if found is not None:
            return BuildChoice(found, stamp, "the build that set the prefix up, "
                                             + _among(len(stamped), rule, "whose wine.inf carries its stamp"))
    if prefix.game_launcher is None or named:
        return BuildChoice(system, stamp, "no build here set the prefix up, and the prefix is %(whose)s, so the Wine "
                                          "on the PATH, as plain wine would" % {
                                              "whose": "named in WINEPREFIX" if named else "plain Wine's"},
                           updates_prefix=system is not None)
    return BuildChoice(None, stamp, "no build here set the prefix up")
