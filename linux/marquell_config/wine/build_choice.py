"""Which Wine build runs a prefix, and why: the one decision that keeps a
game's prefix as its game launcher set it up.

The build whose wine.inf carries the prefix's time stamp set the prefix up,
and starts in it without updating it. Where several carry it (copies of one
build), TIE_BREAKS decides, in its order; what Proton recorded of itself in
the prefix (proton_record), the hints of the prefix's game launcher (in the
order its source gives them) and the order in which the catalogue lists the
builds are the data it works on, not rules of their own. choose_build
returns the decision (a BuildChoice); WHY holds the sentence that says each.
"""

from __future__ import annotations

import os

from ..player.language import N_, PluralText, Text
from .builds import SYSTEM, WineBuild
from .prefix import HOME_SEARCH, Prefix, update_stamp
from .proton_record import record

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, Dict, List, Optional, Sequence, Tuple, Union

    # The builds here of one owner (SYSTEM or a game launcher's name), or
    # of every owner for None.
    Builds = Callable[[Optional[str]], List[WineBuild]]


# The decisions: why a build runs the prefix (or why none may).
NEW_PREFIX = "a new prefix"
NEVER_UPDATED_NAMED = "never updated: a build its game launcher names"
NEVER_UPDATED_SYSTEM = "never updated: the Wine on the PATH"
NEVER_UPDATED_ANY = "never updated: any build here"
SET_UP_BY_ITS_OWN = "set up by one of its game launcher's own"
SET_UP_BY_THE_SYSTEMS = "set up by one of the system's own"
SET_UP_BY = "set up by it"
NOT_SET_UP_NAMED = "set up by no build here, and named in WINEPREFIX"
NOT_SET_UP_PLAIN = "set up by no build here, and plain Wine's"
NOT_SET_UP = "set up by no build here"


class BuildChoice:
    """The build for a prefix (None where none may run it), the prefix's
    stamp (None for a new prefix or one without .update-timestamp), and the
    decision: which rule chose it, among how many builds (count) and by
    which tie-break (rule, None where there was one alone); owner, the
    builds' owner where the prefix's own owner's were looked at first.
    why says it in a sentence for the player (WHY)."""

    def __init__(self, build: Optional[WineBuild], stamp: Optional[str], decision: str, count: int = 1,
                 rule: Optional[Text] = None, owner: Optional[str] = None, recorded: Sequence[str] = ()) -> None:
        self.build = build
        self.stamp = stamp
        self.decision = decision
        self.count = count
        self.rule = rule
        self.owner = owner
        # The Proton that the prefix's own record names (proton_record).
        self.recorded = list(recorded)

    @property
    def updates_prefix(self) -> bool:
        """Whether the build updates the prefix before it runs anything
        there: the Wine on the PATH in a prefix that no build here set up."""
        return self.build is not None and self.decision in (NOT_SET_UP_NAMED, NOT_SET_UP_PLAIN)

    @property
    def why(self) -> Text:
        one, several = WHY[self.decision]
        values: Dict[str, Union[str, int, Text]] = {"count": self.count}
        if self.rule is not None:
            values["rule"] = self.rule
        if self.owner is not None:
            values["owner"] = self.owner
        return (one if self.rule is None or several is None else several).given(**values)


# Each decision's sentence where one build alone was there to take, and
# where a tie-break chose among several (None: never among several).
WHY: Dict[str, Tuple[Text, Optional[Text]]] = {
    NEW_PREFIX: (Text("The prefix is a new one, which the Wine on the PATH makes."), None),
    NEVER_UPDATED_NAMED: (
        Text("Wine never updates this prefix, and this is the one build here that its game launcher names for it."),
        PluralText("Wine never updates this prefix, and of the %(count)d build here that its game launcher names for "
                   "it, %(rule)s.",
                   "Wine never updates this prefix, and of the %(count)d builds here that its game launcher names for "
                   "it, %(rule)s.")),
    NEVER_UPDATED_SYSTEM: (Text("Wine never updates this prefix, and its game launcher names no build here, so the "
                                "Wine on the PATH runs it."), None),
    NEVER_UPDATED_ANY: (
        Text("Wine never updates this prefix, its game launcher names no build here and there is no Wine on the PATH, "
             "so the one build here runs it."),
        PluralText("Wine never updates this prefix, its game launcher names no build here and there is no Wine on the "
                   "PATH; of the %(count)d build here, %(rule)s.",
                   "Wine never updates this prefix, its game launcher names no build here and there is no Wine on the "
                   "PATH; of the %(count)d builds here, %(rule)s.")),
    # Where the prefix's game launcher names no build, one of that game
    # launcher's own (the system's, for plain Wine's prefix) comes first
    # anyway (the second tie-break): the others are not even looked at.
    SET_UP_BY_THE_SYSTEMS: (
        Text("It set the prefix up: it is the only one of the system's Wine builds whose wine.inf carries the "
             "prefix's stamp, and those come first for a prefix of plain Wine, so no other was looked at."),
        PluralText("It set the prefix up: of the %(count)d of the system's Wine builds whose wine.inf carries the "
                   "prefix's stamp, which come first for a prefix of plain Wine, %(rule)s.",
                   "It set the prefix up: of the %(count)d of the system's Wine builds whose wine.inf carries the "
                   "prefix's stamp, which come first for a prefix of plain Wine, %(rule)s.")),
    SET_UP_BY_ITS_OWN: (
        Text("It set the prefix up: it is the only one of %(owner)s's own builds whose wine.inf carries the "
             "prefix's stamp, and those come first, so no other was looked at."),
        PluralText("It set the prefix up: of the %(count)d of %(owner)s's own builds whose wine.inf carries the "
                   "prefix's stamp, which come first, %(rule)s.",
                   "It set the prefix up: of the %(count)d of %(owner)s's own builds whose wine.inf carries the "
                   "prefix's stamp, which come first, %(rule)s.")),
    SET_UP_BY: (
        Text("It set the prefix up: it is the only build here whose wine.inf carries the prefix's stamp."),
        PluralText("It set the prefix up: of the %(count)d build here whose wine.inf carries the prefix's stamp, "
                   "%(rule)s.",
                   "It set the prefix up: of the %(count)d builds here whose wine.inf carries the prefix's stamp, "
                   "%(rule)s.")),
    NOT_SET_UP_NAMED: (Text("No build here set the prefix up, and you named the prefix in WINEPREFIX, so the Wine on "
                            "the PATH runs it, as plain wine would."), None),
    NOT_SET_UP_PLAIN: (Text("No build here set the prefix up, and the prefix is plain Wine's, so the Wine on the PATH "
                            "runs it, as plain wine would."), None),
    NOT_SET_UP: (Text("No build here set the prefix up."), None),
}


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


def _best_of(builds: List[WineBuild], prefix: Prefix, stamp: Optional[str], decision: str, recorded: List[str],
             owner: Optional[str] = None) -> BuildChoice:
    found, rule = best(builds, prefix, recorded)
    return BuildChoice(found, stamp, decision, count=len(builds), rule=rule, owner=owner, recorded=recorded)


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
        return BuildChoice(system, None, NEW_PREFIX)
    stamp = update_stamp(prefix.path)
    recorded = record(prefix.path)

    if stamp == "disable":
        return _never_updated(prefix, builds, system, recorded)
    if stamp:
        choice = _set_up_by(prefix, stamp, builds, recorded)
        if choice is not None:
            return choice
    if named:
        return BuildChoice(system, stamp, NOT_SET_UP_NAMED, recorded=recorded)
    # (A prefix that only the search of the home found may be a game
    # launcher's that no rule knows: it is left alone as theirs are.)
    if prefix.game_launcher is None and prefix.keeper != HOME_SEARCH:
        return BuildChoice(system, stamp, NOT_SET_UP_PLAIN, recorded=recorded)
    return BuildChoice(None, stamp, NOT_SET_UP, recorded=recorded)


def _never_updated(prefix: Prefix, builds: Builds, system: Optional[WineBuild], recorded: List[str]) -> BuildChoice:
    """For a prefix that Wine never updates: the build that its game
    launcher (or Proton's record) names, else the Wine on the PATH, else
    any."""
    names = recorded + prefix.wanted_builds
    hinted = [build for build in builds(None) if any(matches(build, wanted) for wanted in names)] if names else []
    if hinted:
        return _best_of(hinted, prefix, "disable", NEVER_UPDATED_NAMED, recorded)
    if system is not None:
        return BuildChoice(system, "disable", NEVER_UPDATED_SYSTEM, recorded=recorded)
    return _best_of(builds(None), prefix, "disable", NEVER_UPDATED_ANY, recorded)


def _set_up_by(prefix: Prefix, stamp: str, builds: Builds, recorded: List[str]) -> Optional[BuildChoice]:
    """The build that set the prefix up (whose wine.inf carries its stamp),
    or None where no build here did."""
    if not prefix.wanted_builds and not recorded:
        # Where nothing names a build for the prefix, one of its game
        # launcher's own (the system's, for plain Wine's prefix) comes
        # first anyway: the others need not even be listed.
        owner = prefix.game_launcher or SYSTEM
        own = [build for build in builds(owner) if build.stamp() == stamp]
        if own:
            return _best_of(own, prefix, stamp, SET_UP_BY_THE_SYSTEMS if owner == SYSTEM else SET_UP_BY_ITS_OWN,
                            recorded, owner=owner)
    stamped = [build for build in builds(None) if build.stamp() == stamp]
    return _best_of(stamped, prefix, stamp, SET_UP_BY, recorded) if stamped else None
