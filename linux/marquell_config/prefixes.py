"""Wine prefixes: what a prefix folder tells about itself."""

from __future__ import annotations

import os

from . import wine_registry

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator, List, Optional, Sequence, Tuple


# The key of Marquell's settings, relative to HKEY_CURRENT_USER.
MARQUELL_KEY = "Software\\Tessaline\\Marquell"


class Prefix:
    """A Wine prefix and what is known of who keeps it.

    manager: the launcher that made and runs the prefix ("Steam", "Lutris",
    ...), or None for a prefix of plain Wine (~/.wine, winetricks').
    wanted_builds: names or paths of the Wine builds that the manager's
    settings name for it, best first (a hint among builds of equal stamp).
    steam_compat: for a Steam prefix, its compatdata/APPID folder."""

    def __init__(self, path: str, manager: Optional[str] = None, title: Optional[str] = None,
                 wanted_builds: Sequence[str] = (), steam_compat: Optional[str] = None) -> None:
        self.path = path
        self.manager = manager
        self.title = title  # the game's name, where the manager says it
        self.wanted_builds: List[str] = list(wanted_builds)
        self.steam_compat = steam_compat

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Prefix) and vars(self) == vars(other)

    def __repr__(self) -> str:
        return "Prefix(%r, manager=%r)" % (self.path, self.manager)

    @property
    def exists(self) -> bool:
        return is_prefix(self.path)


def listdir(folder: str) -> List[str]:
    """The names in folder, sorted; none where it cannot be read."""
    try:
        return sorted(os.listdir(folder))
    except OSError:
        return []


def prefixes_in(folder: str) -> Iterator[Tuple[str, str]]:
    """(name, prefix) for each folder in folder that is a prefix or keeps
    one in its pfx folder."""
    for name in listdir(folder):
        path = prefix_inside(os.path.join(folder, name))
        if path is not None:
            yield name, path


def expand_home(path: str, home: str) -> str:
    """A path as a launcher's settings may write it, with ~ for the home."""
    if path == "~" or path.startswith("~/"):
        return home + path[1:]
    return path


def is_prefix(path: str) -> bool:
    return os.path.isfile(os.path.join(path, "system.reg"))


def prefix_inside(folder: str) -> Optional[str]:
    """The prefix that a folder stands for: itself, or its pfx subfolder
    (Proton's layout, which Lutris and Heroic use too)."""
    if is_prefix(folder):
        return folder
    inner = os.path.join(folder, "pfx")
    return inner if is_prefix(inner) else None


def update_stamp(path: str) -> Optional[str]:
    """What the prefix's .update-timestamp says, read as Wine reads it: the
    modification time of the wine.inf of the Wine that last set the prefix
    up (decimal seconds, "0" for anything else), "disable" when the file
    begins with that word (Wine then never updates the prefix), or None
    without the file (then any Wine updates it)."""
    try:
        with open(os.path.join(path, ".update-timestamp"), "rb") as file:
            head = file.read(99)
    except FileNotFoundError:
        return None
    except OSError:
        return "disable"  # Wine leaves a prefix alone whose file it cannot open
    if head.startswith(b"disable"):
        return "disable"
    # As strtoul reads it: white space, a sign, then the digits up to the
    # first other character.
    text = head.decode("ascii", "replace").lstrip(" \t\r\n\v\f")
    if text.startswith("+"):
        text = text[1:]
    digits = ""
    for c in text:
        if not "0" <= c <= "9":
            break
        digits += c
    return str(int(digits)) if digits else "0"


def architecture(path: str) -> Optional[str]:
    """"win32" or "win64", as the prefix's system.reg says."""
    return wine_registry.saved_arch(os.path.join(path, "system.reg"))


def holds_marquell(path: str) -> bool:
    return wine_registry.saved_has_key(os.path.join(path, "user.reg"), MARQUELL_KEY)

