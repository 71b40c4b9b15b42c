"""Where each source's program keeps what the launcher reads: the places of
every source, declared here once, for the catalogue and for the source's
own module.

The catalogue imports a source's module only where one of its places is
there (a start costs only what the home has: a player without Steam never
imports Steam's readers); the module reads its folders from here, so that
it reads nowhere else. What a place is, as written:

- "~/..." below the home;
- "$DATA/..." and "$CONFIG/..." below the XDG data and config folders,
  then below their defaults (~/.local/share, ~/.config);
- "$NAME" the folder that a variable names, "$NAME/..." below it, and
  "$NAME:" the folders that it lists (":" between them), full paths only;
- a full path: a folder of the system.

A source's places are named by what the module reads there ("prefixes",
"builds", "settings", ...), each name a few places, in the order read.
"""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Tuple

    from ..host import Home


class Places:
    """The places of one source: the module in sources/ and its Source's
    class, and its places by name."""

    def __init__(self, module: str, source: str, **places: Tuple[str, ...]) -> None:
        self.module = module
        self.source = source
        self.places: Dict[str, Tuple[str, ...]] = places

    def folders(self, home: Home, *names: str) -> List[str]:
        """The folders of the places of those names in this home, in order
        (a folder once)."""
        return list(dict.fromkeys(folder for name in names for place in self.places[name]
                                  for folder in expand(home, place)))

    def paired(self, home: Home, first: str, second: str) -> List[Tuple[str, str]]:
        """The folders of two names' places side by side, place by place:
        under XDG's folders with under XDG's, under the defaults with under
        the defaults (a pair once)."""
        pairs = [pair for one, other in zip(self.places[first], self.places[second])
                 for pair in zip(_xdg_and_default(home, one), _xdg_and_default(home, other))]
        return list(dict.fromkeys(pairs))

    def present(self, home: Home) -> bool:
        """Whether any of the places is there."""
        return any(os.path.exists(folder) for places in self.places.values() for place in places
                   for folder in expand(home, place))

    def __iter__(self) -> Iterator[Tuple[str, str]]:
        """(name, place) for each of its places."""
        return ((name, place) for name, places in self.places.items() for place in places)


def expand(home: Home, place: str) -> List[str]:
    """The folders that one place means in this home."""
    if place.startswith("~/"):
        return [home.join(place[2:])]
    if place.startswith(("$DATA/", "$CONFIG/")):
        kind, rest = place[1:].split("/", 1)
        return home.data_folders(rest) if kind == "DATA" else home.config_folders(rest)
    if place.startswith("$"):
        name, slash, rest = place[1:].partition("/")
        values = home.env.get(name[:-1], "").split(":") if name.endswith(":") else [home.env.get(name, "")]
        return [os.path.join(value, rest) if slash else value for value in values if os.path.isabs(value)]
    return [place]


def _xdg_and_default(home: Home, place: str) -> List[str]:
    """A place's folders, both under the XDG folder and under its default
    for "$DATA/..." and "$CONFIG/..." (the same twice where the XDG
    variable is not set)."""
    if not place.startswith(("$DATA/", "$CONFIG/")):
        return expand(home, place)
    kind, rest = place[1:].split("/", 1)
    base, default = (home.data, home.join(".local", "share")) if kind == "DATA" else (home.config, home.join(".config"))
    return [os.path.join(base, rest), os.path.join(default, rest)]


_FLATPAK_STEAM = "~/.var/app/com.valvesoftware.Steam"
_FLATPAK_LUTRIS = "~/.var/app/net.lutris.Lutris"
_FLATPAK_FAUGUS = "~/.var/app/io.github.Faugus.faugus-launcher"

PLAIN_WINE = Places(
    "plain_wine", "PlainWine",
    default=("~/.wine",),
    winetricks=("$WINE_PREFIXES", "$DATA/wineprefixes"),
)

STEAM = Places(
    "steam", "Steam",
    # Its installations, best first; the Flatpak's sees itself as
    # ~/.local/share/Steam.
    installations=("$STEAM_DIR", "~/.steam/steam", "~/.steam/root", "~/.steam/debian-installation", "$DATA/Steam"),
    flatpak=(_FLATPAK_STEAM + "/.local/share/Steam", _FLATPAK_STEAM + "/data/Steam"),
    snap=("~/snap/steam/common/.local/share/Steam", "~/.snap/data/steam/common/.local/share/Steam"),
    # Compatibility tools beside each installation's own.
    tools=("$STEAM_EXTRA_COMPAT_TOOLS_PATHS:", "/usr/share/steam/compatibilitytools.d",
           "/usr/local/share/steam/compatibilitytools.d"),
)
LUTRIS = Places(
    "lutris", "Lutris",
    # Each installation's settings and data, place by place.
    settings=("$CONFIG/lutris", _FLATPAK_LUTRIS + "/config/lutris"),
    data=("$DATA/lutris", _FLATPAK_LUTRIS + "/data/lutris"),
    games=("~/Games",),
)
HEROIC = Places(
    "heroic", "Heroic",
    settings=("$CONFIG/heroic", "~/.var/app/com.heroicgameslauncher.hgl/config/heroic"),
    prefixes=("~/Games/Heroic/Prefixes",),
)
UMU = Places(
    "umu", "Umu",
    prefixes=("~/Games/umu",),
    # Its Protons: where UMU_FOLDERS_PATH says, else in its own folder.
    chosen_builds=("$UMU_FOLDERS_PATH/umu/compatibilitytools", "$UMU_FOLDERS_PATH/Steam/compatibilitytools.d"),
    builds=("$DATA/umu/compatibilitytools",),
)
BOTTLES = Places(
    "bottles", "Bottles",
    bases=("$DATA/bottles", "~/.var/app/com.usebottles.bottles/data/bottles"),
)
PLAYONLINUX = Places(
    "playonlinux", "PlayOnLinux",
    root=("~/.PlayOnLinux",),
)
CROSSOVER = Places(
    "crossover", "CrossOver",
    bottles=("~/.cxoffice",),
    builds=("/opt/cxoffice", "~/cxoffice"),
)
FAUGUS = Places(
    "faugus", "Faugus",
    # Each installation's data and settings, place by place (games.json in
    # either, by its version); the Flatpak's prefixes are in the home.
    data=("$DATA/faugus-launcher", _FLATPAK_FAUGUS + "/data/faugus-launcher"),
    settings=("$CONFIG/faugus-launcher", _FLATPAK_FAUGUS + "/config/faugus-launcher"),
    prefixes=("~/Faugus",),
)
LEGENDARY = Places(
    "legendary", "Legendary",
    # Its folder: where LEGENDARY_CONFIG_PATH says, else its own.
    chosen_settings=("$LEGENDARY_CONFIG_PATH",),
    settings=("$CONFIG/legendary",),
)
MINIGALAXY = Places(
    "minigalaxy", "Minigalaxy",
    settings=("$CONFIG/minigalaxy", "~/.var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy"),
    # Where it installs games at first (its settings may name another).
    games=("~/GOG Games",),
)
WINE_MENUS = Places(
    "wine_menus", "WineMenus",
    entries=("$DATA/applications/wine",),
)

# The sources whose modules are imported only where one of their places is
# there, in the order searched (plain Wine's are always searched, first).
SOURCES = (STEAM, LUTRIS, HEROIC, UMU, BOTTLES, PLAYONLINUX, CROSSOVER, FAUGUS, LEGENDARY, MINIGALAXY, WINE_MENUS)
