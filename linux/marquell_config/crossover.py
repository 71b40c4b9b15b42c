"""CrossOver: its bottles, ~/.cxoffice/<bottle>, each one a Wine prefix,
and its installation (/opt/cxoffice, or ~/cxoffice for one user), whose
Wine starts a program in a bottle named with --bottle."""

from __future__ import annotations

import os

from .prefixes import Prefix, prefixes_in
from .wine_builds import WineBuild, build_in

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator


NAME = "CrossOver"


class CrossOver:
    def __init__(self, home: str) -> None:
        self.home = home

    def prefixes(self) -> Iterator[Prefix]:
        for name, path in prefixes_in(os.path.join(self.home, ".cxoffice")):
            yield Prefix(path, manager=NAME, title=name)

    def builds(self) -> Iterator[WineBuild]:
        for folder in ("/opt/cxoffice", os.path.join(self.home, "cxoffice")):
            build = build_in(folder, NAME, "CrossOver")
            if build is not None:
                build.bottles = True
                yield build
