"""Which Wine build runs a prefix, and why: the one decision that keeps a
game's prefix as its game launcher set it up.

The build whose wine.inf carries the prefix's time stamp set the prefix up,
and starts in it without updating it. Where several carry it (copies of one
build), TIE_BREAKS decides, in its order; what Proton recorded of itself in
the prefix (proton_record), the hints of the prefix's game launcher (in the
order its source gives them) and the order in which the catalogue lists the
builds are the data it works on, not rules of their own.
"""

from __future__ import annotations

import os

from ..player.language import N_, PluralText, Text
from .builds import SYSTEM, WineBuild
from .prefix import Prefix, update_stamp
from .proton_record import record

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
                 updates_prefix: bool = False, recorded: Sequence[str] = ()) -> None:
        self.build = build
        self.stamp = stamp
        self.why = why
        self.updates_prefix = updates_prefix
        # The Proton that the prefix's own record names (proton_record).
        self.recorded = list(recorded)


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


def _first_match(build: WineBuild, names: Sequence[str]) -> int:
    """The place in names of the first that means build (len(names) for
    none)."""
    return next((i for i, wanted in enumerate(names) if matches(build, wanted)), len(names))


class _Candidate:
    def __init__(self, build: WineBuild, prefix: Prefix, recorded: Sequence[str], index: int) -> None:
        self.build = build
        self.recorded = _first_match(build, recorded)
        self.hint = _first_match(build, prefix.wanted_builds)
        self.own = build.owner == (prefix.game_launcher or SYSTEM)
        self.index = index


# Among builds that may run the prefix, best first: each tie-break is a
# rule for the player (why the build chosen is the best) and a key, smaller
# is better; a later one counts only where all before it are equal.
TIE_BREAKS: Tuple[Tuple[str, Callable[[_Candidate], int]], ...] = (
    (N_("it is the Proton that last set the prefix up, as the prefix's own record (its config_info and version) "
        "names it"), lambda candidate: candidate.recorded),
    (N_("it is the first that the prefix's game launcher names for it"), lambda candidate: candidate.hint),
    (N_("it is one of the prefix's game launcher's own"), lambda candidate: 0 if candidate.own else 1),
    (N_("it is the Wine that \"wine\" starts on the PATH"), lambda candidate: 0 if candidate.build.command else 1),
    (N_("it was found first"), lambda candidate: candidate.index),
)


def _key(candidate: _Candidate) -> Tuple[int, ...]:
    return tuple(key(candidate) for _rule, key in TIE_BREAKS)


def best(builds: Sequence[WineBuild], prefix: Prefix,
         recorded: Sequence[str] = ()) -> Tuple[Optional[WineBuild], Optional[Text]]:
    """The best of builds for prefix, whose own record names recorded, and
    the tie-break that chose it (None where there was one build alone)."""
    if not builds:
        return None, None
    candidates = sorted((_Candidate(build, prefix, recorded, index) for index, build in enumerate(builds)), key=_key)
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
    may not be enough (a plain Wine prefix never needs a game launcher's).
    What Proton recorded in the prefix names builds as the game launcher's
    hints do, and before them."""
    if not prefix.exists:
        return BuildChoice(system, None, Text("The prefix is a new one, which the Wine on the PATH makes."))
    stamp = update_stamp(prefix.path)
    recorded = record(prefix.path)

    def chosen(build: Optional[WineBuild], why: Text, updates_prefix: bool = False) -> BuildChoice:
        return BuildChoice(build, stamp, why, updates_prefix, recorded)

    if stamp == "disable":
        # Wine never updates such a prefix: the build that its game launcher
        # (or Proton's record) names, else the Wine on the PATH.
        names = recorded + prefix.wanted_builds
        hinted = [build for build in builds(None) if any(matches(build, wanted) for wanted in names)] if names else []
        found, rule = best(hinted, prefix, recorded)
        if found is not None:
            return chosen(found, Text(
                "Wine never updates this prefix, and this is the one build here that its game launcher names for "
                "it.") if rule is None else PluralText(
                "Wine never updates this prefix, and of the %(count)d build here that its game launcher names for "
                "it, %(rule)s.",
                "Wine never updates this prefix, and of the %(count)d builds here that its game launcher names for "
                "it, %(rule)s.", count=len(hinted), rule=rule))
        if system is not None:
            return chosen(system, Text(
                "Wine never updates this prefix, and its game launcher names no build here, so the Wine on the PATH "
                "runs it."))
        everything = builds(None)
        found, rule = best(everything, prefix, recorded)
        return chosen(found, Text(
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH, "
            "so the one build here runs it.") if rule is None else PluralText(
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH; "
            "of the %(count)d build here, %(rule)s.",
            "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH; "
            "of the %(count)d builds here, %(rule)s.", count=len(everything), rule=rule))
    if stamp:
        if not prefix.wanted_builds and not recorded:
            # Where nothing names a build for the prefix, one of its game
            # launcher's own (the system's, for plain Wine's prefix) comes
            # first anyway: the others need not even be listed.
            owner = prefix.game_launcher or SYSTEM
            own = [build for build in builds(owner) if build.stamp() == stamp]
            found, rule = best(own, prefix)
            if found is not None:
                return chosen(found, _own_build(owner, len(own), rule))
        stamped = [build for build in builds(None) if build.stamp() == stamp]
        found, rule = best(stamped, prefix, recorded)
        if found is not None:
            return chosen(found, Text(
                "It set the prefix up: it is the only build here whose wine.inf carries the prefix's stamp.")
                if rule is None else PluralText(
                "It set the prefix up: of the %(count)d build here whose wine.inf carries the prefix's stamp, "
                "%(rule)s.",
                "It set the prefix up: of the %(count)d builds here whose wine.inf carries the prefix's stamp, "
                "%(rule)s.", count=len(stamped), rule=rule))
    # (A prefix that only the search of the home found may be a game
    # launcher's that no rule knows: it is left alone as theirs are.)
    if (prefix.game_launcher is None and not prefix.by_home_search) or named:
        why = Text("No build here set the prefix up, and you named the prefix in WINEPREFIX, so the Wine on the PATH "
                   "runs it, as plain wine would.") if named else Text(
            "No build here set the prefix up, and the prefix is plain Wine's, so the Wine on the PATH runs it, as "
            "plain wine would.")
        return chosen(system, why, updates_prefix=system is not None)
    return chosen(None, Text("No build here set the prefix up."))


def _own_build(owner: str, count: int, rule: Optional[Text]) -> Text:
    """Why one of the builds of the prefix's own owner (a game launcher's
    name, or SYSTEM) was chosen, without the others being looked at: they
    come after them (a tie-break of their own) where nothing names a build
    for the prefix."""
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
