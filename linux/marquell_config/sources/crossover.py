"""CrossOver: its bottles, ~/.cxoffice/<bottle>, each one a Wine prefix,
and its installation (/opt/cxoffice, or ~/cxoffice for one user), whose
Wine starts a program in a bottle named with --bottle."""

from __future__ import annotations

from ..wine.builds import WineBuild, build_in
from ..wine.prefix import Prefix, prefixes_in
from ..player.language import N_
from . import Source
from .places import CROSSOVER

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator


class CrossOver(Source):
    NAME = "CrossOver"
    PLACES = CROSSOVER
    ADVICE = N_("Start a program once in that bottle from CrossOver, then run this again.")

    def prefixes(self) -> Iterator[Prefix]:
        for folder in self.folders("bottles"):
            for name, path in prefixes_in(folder):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for folder in self.folders("builds"):
            build = build_in(folder, self.NAME, "CrossOver")
            if build is not None:
                build.in_crossover_bottle = True
                yield build
