"""PlayOnLinux: its prefixes, ~/.PlayOnLinux/wineprefix/<name>, and its
Wine versions, ~/.PlayOnLinux/wine/linux-x86/<version> and
linux-amd64/<version>. A prefix's playonlinux.cfg names its version in
KEY=VALUE lines (VERSION=..., ARCH=x86 or amd64); without a VERSION the
prefix runs with the system's Wine."""

from __future__ import annotations

import os

from ..wine.builds import SYSTEM, WineBuild, builds_below
from ..wine.prefix import Prefix, prefixes_in
from ..player.language import N_
from . import Source
from .places import PLAYONLINUX

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator

    from ..host import Home


def settings(prefix: str) -> Dict[str, str]:
    """A prefix's playonlinux.cfg; PlayOnLinux takes a key's first line."""
    found: Dict[str, str] = {}
    try:
        with open(os.path.join(prefix, "playonlinux.cfg"), encoding="utf-8", errors="replace") as file:
            for line in file:
                key, equals, value = line.rstrip("\r\n").partition("=")
                if equals and key not in found:
                    found[key] = value
    except OSError:
        pass
    return found


class PlayOnLinux(Source):
    NAME = "PlayOnLinux"
    PLACES = PLAYONLINUX
    ADVICE = N_("Start the program once from PlayOnLinux, so that its Wine version sets the prefix up, then run "
                "this again; or install that Wine version again in PlayOnLinux.")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        (self.root,) = self.folders("root")  # whatever XDG says

    def prefixes(self) -> Iterator[Prefix]:
        for name, path in prefixes_in(os.path.join(self.root, "wineprefix")):
            version = settings(path).get("VERSION")
            yield Prefix(path, game_launcher=self.NAME, title=name, wanted_builds=[version] if version else [SYSTEM])

    def builds(self) -> Iterator[WineBuild]:
        for arch in ("linux-amd64", "linux-x86"):
            yield from builds_below(os.path.join(self.root, "wine", arch), self.NAME)
