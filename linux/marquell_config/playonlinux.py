"""PlayOnLinux: its prefixes, ~/.PlayOnLinux/wineprefix/<name>, and its
Wine versions, ~/.PlayOnLinux/wine/linux-x86/<version> and
linux-amd64/<version>. A prefix's playonlinux.cfg names its version in
KEY=VALUE lines (VERSION=..., ARCH=x86 or amd64); without a VERSION the
prefix runs with the system's Wine."""

from __future__ import annotations

import os

from .prefixes import Prefix, prefix_inside
from .wine_builds import SYSTEM, WineBuild, builds_below

# Type names for checkers only: importing typing (and the re module that it
# brings) would cost every start of the launcher several milliseconds.
TYPE_CHECKING = False
if TYPE_CHECKING:
    from typing import Dict, Iterator, List


NAME = "PlayOnLinux"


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


class PlayOnLinux:
    def __init__(self, home: str) -> None:
        self.root = os.path.join(home, ".PlayOnLinux")

    def prefixes(self) -> Iterator[Prefix]:
        folder = os.path.join(self.root, "wineprefix")
        try:
            names = sorted(os.listdir(folder))
        except OSError:
            return
        for name in names:
            path = prefix_inside(os.path.join(folder, name))
            if path is not None:
                version = settings(path).get("VERSION")
                wanted: List[str] = [version] if version else [SYSTEM]
                yield Prefix(path, manager=NAME, title=name, wanted_builds=wanted)

    def builds(self) -> Iterator[WineBuild]:
        for arch in ("linux-amd64", "linux-x86"):
            yield from builds_below(os.path.join(self.root, "wine", arch), NAME)
