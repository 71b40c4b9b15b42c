r"""The prefixes that Wine's own menu entries name: a program installed with
"WINEPREFIX=~/somewhere wine setup.exe" gets entries in the desktop's menu,
which Wine's menu builder (winemenubuilder) writes for the shortcuts that
the installer puts in the Start Menu, and the prefix may lie in no folder
that any program keeps prefixes in.

The menu builder writes $XDG_DATA_HOME/applications/wine/<the shortcut's
path in the Start Menu>.desktop (~/.local/share without XDG_DATA_HOME),
whose Exec names the prefix through env, in Wine 8's form
    env WINEPREFIX="/home/player/somewhere" wine C:\\\\...\\\\Game.lnk
and in later ones'
    env "WINEPREFIX=/home/player/somewhere" wine "C:\\\\...\\\\Game.exe"
(and Debian's Wine writes wine-stable for wine). These prefixes are plain
Wine's: the Wine on the PATH runs them, as the entry does.
"""

from __future__ import annotations

import os

from ..wine.prefix import MENU_ENTRY, Prefix, prefix_inside
from . import Source
from .places import WINE_MENUS

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Iterator, List, Optional, Tuple


class WineMenus(Source):
    PLACES = WINE_MENUS

    def entries(self) -> Iterator[str]:
        """The menu builder's desktop entries, in a fixed order."""
        for top in self.folders("entries"):
            for folder, folders, names in os.walk(top):
                folders.sort()
                for name in sorted(names):
                    if name.endswith(".desktop"):
                        yield os.path.join(folder, name)

    def prefixes(self) -> Iterator[Prefix]:
        for path in self.entries():
            named = _named_prefix(path)
            if named is None:
                continue
            folder, title = named
            prefix = prefix_inside(folder)
            if prefix is not None:
                yield Prefix(prefix, title=title, keeper=MENU_ENTRY)


def _named_prefix(path: str) -> Optional[Tuple[str, Optional[str]]]:
    """The prefix that a desktop entry's Exec names through env
    WINEPREFIX=..., and the entry's name; None where it names none (or the
    file cannot be read as a desktop entry)."""
    from ..formats import desktop_entry  # only where Wine wrote menu entries

    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            keys = desktop_entry.read(file.read())
        arguments = desktop_entry.exec_arguments(keys.get("Exec", ""))
    except (OSError, desktop_entry.FormatError):
        return None
    value = _environment_variable(arguments, "WINEPREFIX")
    if value is None or not os.path.isabs(value):
        return None
    name = desktop_entry.unescape(keys["Name"]) if keys.get("Name") else None
    return value.rstrip("/") or "/", name


def _environment_variable(arguments: List[str], name: str) -> Optional[str]:
    """The value that a command line of env gives the variable name."""
    if not arguments or os.path.basename(arguments[0]) != "env":
        return None
    for word in arguments[1:]:
        variable, equals, value = word.partition("=")
        if not equals or not variable:
            break  # the program that env starts
        if variable == name:
            return value
    return None
