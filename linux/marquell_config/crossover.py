"""CrossOver: its bottles, ~/.cxoffice/<bottle>, each one a Wine prefix,
and its installation (/opt/cxoffice, or ~/cxoffice for one user), whose
Wine starts a program in a bottle named with --bottle."""

from __future__ import annotations

import os

from .prefixes import Prefix, prefix_inside
from .wine_builds import WineBuild, build_in

# Type names for checkers only: importing typing (and the re module that it
# brings) would cost every start of the launcher several milliseconds.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Iterator


NAME = "CrossOver"


class CrossOver:
    def __init__(self, home: str) -> None:
        self.home = home

    def prefixes(self) -> Iterator[Prefix]:
        folder = os.path.join(self.home, ".cxoffice")
        try:
            names = sorted(os.listdir(folder))
        except OSError:
            return
        for name in names:
            path = prefix_inside(os.path.join(folder, name))
            if path is not None:
                yield Prefix(path, manager=NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for folder in ("/opt/cxoffice", os.path.join(self.home, "cxoffice")):
            build = build_in(folder, NAME, "CrossOver")
            if build is not None:
                build.bottles = True
                yield build
