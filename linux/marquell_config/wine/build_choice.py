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

from ..player.language import N_, PluralText, Text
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
    in a sentence for the player."""

    def __init__(self, build: Optional[WineBuild], stamp: Optional[str], why: Text,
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
# rule for the player (why the build chosen is the best) and a key, smaller
# is better; a later one counts only where all before it are equal.
TIE_BREAKS: Tuple[Tuple[str, Callable[[_Candidate], int]], ...] = (
    (N_("it is the first that the prefix's game launcher names for it"), lambda candidate: candidate.hint),
    (N_("it is one of the prefix's game launcher's own"), lambda candidate: 0 if candidate.own else 1),
    (N_("it is the Wine that \"wine\" starts on the PATH"), lambda candidate: 0 if candidate.build.command else 1),
    (N_("it was found first"), lambda candidate: candidate.index),
)


def _key(candidate: _Candidate) -> Tuple[int, ...]:
    return tuple(key(candidate) for _rule, key in TIE_BREAKS)


def best(builds: Sequence[WineBuild], prefix: Prefix) -> Tuple[Optional[WineBuild], Optional[Text]]:
    """The best of builds for prefix, and the tie-break that chose it
    (None where there was one build alone)."""
    if not builds:
        return None, None
    candidates = sorted((_Candidate(build, prefix, index) for index, build in enumerate(builds)), key=_key)
    if len(candidates) == 1:
        return candidates[0].build, None
    first, second = _key(candidates[0]), _key(candidates[1])
    rule = next(name for (name, _key), mine, theirs in zip(TIE_BREAKS, first, second) if mine != theirs)
    return candidates[0].build, Text(rule)


def choose_build(prefix: Prefix, named: bool, builds: Builds, system: Optional[WineBuild]) -> BuildChoice:
    """The build to run prefix with; build None when there is none that
    may: a game launcher's prefix that no build here set up, unless the
    player named the prefix in WINEPREFIX, in which case (and for plain
    Wine's prefixes) the Wine on the PATH runs it, as plain "wine" would.
    Other owners' builds are listed only where those of the prefix's own
    may not be enough (a plain Wine prefix never needs a game launcher's)."""
    if not prefix.exists:
        return BuildChoice(system, None, Text("The prefix is a new one, which the Wine on the PATH makes."))
    stamp = update_stamp(prefix.path)
    if stamp == "disable":
        # Wine never updates such a prefix: the game launcher's own build
        # if it names one, else the Wine on the PATH.
        hinted = [build for build in builds(None) if any(matches(build, wanted) for wanted in prefix.wanted_builds)] \
            if prefix.wanted_builds else []
        found, rule = best(hinted, prefix)
        if found is not None:
            return BuildChoice(found, stamp, Text(
                "Wine never updates this prefix, and this is the one build here that its game launcher names for "
                "it.") if rule is None else PluralText(
                "Wine never updates this prefix, and of the %(count)d build here that its game launcher names for "
                "it, %(rule)s.",
                "Wine never updates this prefix, and of the %(count)d builds here that its game launcher names for "
                "it, %(rule)s.", count=len(hinted), rule=rule))
        if system is not None:
            return BuildChoice(system, stamp, Text(
                "Wine never updates this prefix, and its game launcher names no build here, so the Wine on the PATH "
                "runs it."))
        everything = builds(None)
        found, rule = best(everything, prefix)
        return BuildChoice(found, stamp, Text(
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH, "
            "so the one build here runs it.") if rule is None else PluralText(
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH; "
            "of the %(count)d build here, %(rule)s.",
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH; "
            "of the %(count)d builds here, %(rule)s.", count=len(everything), rule=rule))
    if stamp:
        if not prefix.wanted_builds:
            # Where the prefix's game launcher names no build, one of that
            # game launcher's own (the system's, for plain Wine's prefix)
            # comes first anyway: the others need not even be listed.
            owner = prefix.game_launcher or SYSTEM
            own = [build for build in builds(owner) if build.stamp() == stamp]
            found, rule = best(own, prefix)
            if found is not None:
                return BuildChoice(found, stamp, _own_build(owner, len(own), rule))
        stamped = [build for build in builds(None) if build.stamp() == stamp]
        found, rule = best(stamped, prefix)
        if found is not None:
            return BuildChoice(found, stamp, Text(
                "It set the prefix up: it is the only build here whose wine.inf carries the prefix's stamp.")
                if rule is None else PluralText(
                "It set the prefix up: of the %(count)d build here whose wine.inf carries the prefix's stamp, "
                "%(rule)s.",
                "It set the prefix up: of the %(count)d builds here whose wine.inf carries the prefix's stamp, "
                "%(rule)s.", count=len(stamped), rule=rule))
    if prefix.game_launcher is None or named:
        why = Text("No build here set the prefix up, and you named the prefix in WINEPREFIX, so the Wine on the PATH "
                   "runs it, as plain wine would.") if named else Text(
            "No build here set the prefix up, and the prefix is plain Wine's, so the Wine on the PATH runs it, as "
            "plain wine would.")
        return BuildChoice(system, stamp, why, updates_prefix=system is not None)
    return BuildChoice(None, stamp, Text("No build here set the prefix up."))


def _own_build(owner: str, count: int, rule: Optional[Text]) -> Text:
    """Why one of the builds of the prefix's own owner (a game launcher's
    name, or SYSTEM) was chosen, without the others being looked at: they
    come after them (the second tie-break) where the prefix names none."""
    if owner == SYSTEM:
        if rule is None:
            return Text("It set the prefix up: it is the only one of the system's Wine builds whose wine.inf carries "
                        "the prefix's stamp, and those come first for a prefix of plain Wine, so no other was looked "
                        "at.")
        return PluralText("It set the prefix up: of the %(count)d of the system's Wine builds whose wine.inf carries "
                          "the prefix's stamp, which come first for a prefix of plain Wine, %(rule)s.",
                          "It set the prefix up: of the %(count)d of the system's Wine builds whose wine.inf carries "
                          "the prefix's stamp, which come first for a prefix of plain Wine, %(rule)s.",
                          count=count, rule=rule)
    if rule is None:
        return Text("It set the prefix up: it is the only one of %(owner)s's own builds whose wine.inf carries the "
                    "prefix's stamp, and those come first, so no other was looked at.", owner=owner)
    return PluralText("It set the prefix up: of the %(count)d of %(owner)s's own builds whose wine.inf carries the "
                      "prefix's stamp, which come first, %(rule)s.",
                      "It set the prefix up: of the %(count)d of %(owner)s's own builds whose wine.inf carries the "
                      "prefix's stamp, which come first, %(rule)s.", count=count, owner=owner, rule=rule)
