"""Steam: its installations, their libraries, the Proton prefixes of the
games (steamapps/compatdata/APPID/pfx) and the Protons that run them
(steamapps/common/* and compatibilitytools.d/*).

One Steam is often reachable by several names (~/.steam/steam and
~/.steam/root link to ~/.local/share/Steam, and both libraryfolders.vdf
files list the same libraries): each installation and library is looked at
once, by its real path.
"""

from __future__ import annotations

import os

from ..formats import steam_vdf
from ..host import listdir
from ..wine.builds import WineBuild, build_in
from ..wine.prefix import Prefix, is_prefix
from . import Source

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional


_ROOTS = (
    ".steam/steam",
    ".steam/root",
    ".steam/debian-installation",
    ".local/share/Steam",
    ".var/app/com.valvesoftware.Steam/.local/share/Steam",
    ".var/app/com.valvesoftware.Steam/data/Steam",
    "snap/steam/common/.local/share/Steam",
)
_SYSTEM_TOOLS = ("/usr/share/steam/compatibilitytools.d", "/usr/local/share/steam/compatibilitytools.d")


class Steam(Source):
    """The Steam installations of one home, read once."""

    NAME = "Steam"

    def __init__(self, home: str) -> None:
        super().__init__(home)
        self._roots: Optional[List[str]] = None
        self._libraries: Optional[List[str]] = None

    def roots(self) -> List[str]:
        """Each Steam installation once, by its real path."""
        if self._roots is None:
            seen: Dict[str, None] = {}
            for relative in _ROOTS:
                folder = os.path.join(self.home, relative)
                if os.path.isdir(os.path.join(folder, "steamapps")) or os.path.isdir(os.path.join(folder, "config")):
                    seen.setdefault(os.path.realpath(folder))
            self._roots = list(seen)
        return self._roots

    def libraries(self) -> List[str]:
        """Each library once, by its real path: every installation is a
        library itself, and lists the others in its libraryfolders.vdf."""
        if self._libraries is None:
            seen: Dict[str, None] = {}
            for root in self.roots():
                seen.setdefault(root)
                for listed in library_folders(root):
                    real = os.path.realpath(listed)
                    if os.path.isdir(os.path.join(real, "steamapps")):
                        seen.setdefault(real)
            self._libraries = list(seen)
        return self._libraries

    def prefixes(self) -> Iterator[Prefix]:
        for library in self.libraries():
            compatdata = os.path.join(library, "steamapps", "compatdata")
            for app in listdir(compatdata):
                folder = os.path.join(compatdata, app)
                pfx = os.path.join(folder, "pfx")
                if is_prefix(pfx):
                    yield Prefix(pfx, game_launcher=self.NAME, steam_compat=folder)

    def details(self, prefix: Prefix) -> Prefix:
        """The game's name and the Proton that last ran it (read only for
        the prefixes that matter: a library may hold hundreds)."""
        if prefix.steam_compat is None:
            return prefix
        compat = prefix.steam_compat.rstrip(os.sep)  # <library>/steamapps/compatdata/APPID
        library = os.path.dirname(os.path.dirname(os.path.dirname(compat)))
        return prefix.replace(title=app_name(library, os.path.basename(compat)),
                              wanted_builds=_last_proton(prefix.steam_compat))

    def builds(self) -> Iterator[WineBuild]:
        folders: List[str] = []
        for library in self.libraries():
            common = os.path.join(library, "steamapps", "common")
            folders += [os.path.join(common, name) for name in listdir(common)]
        # umu (which Lutris and Heroic run Protons with) puts the Protons it
        # downloads into ~/.local/share/Steam/compatibilitytools.d, Steam or
        # not, and keeps some in ~/.local/share/umu/compatibilitytools.
        own = [os.path.join(root, "compatibilitytools.d") for root in self.roots()]
        umu = [os.path.join(self.home, ".local", "share", "Steam", "compatibilitytools.d"),
               os.path.join(self.home, ".local", "share", "umu", "compatibilitytools")]
        for tools in own + umu + list(_SYSTEM_TOOLS):
            folders += [os.path.join(tools, name) for name in listdir(tools)]
        seen = set()
        for folder in folders:
            real = os.path.realpath(folder)
            if real in seen or not os.path.isfile(os.path.join(folder, "proton")):
                continue
            seen.add(real)
            build = build_in(folder, self.NAME, tool_name(folder))
            if build is not None:
                yield build


def library_folders(root: str) -> List[str]:
    """The libraries that an installation's libraryfolders.vdf files list:
    "libraryfolders" { "0" { "path" "..." } } today, and "LibraryFolders"
    { "1" "..." } in older Steams."""
    found = []
    for relative in ("steamapps/libraryfolders.vdf", "config/libraryfolders.vdf"):
        try:
            document = steam_vdf.load(os.path.join(root, relative))
        except (OSError, steam_vdf.FormatError):
            continue
        folders = document.section("libraryfolders")
        if folders is None:
            continue
        for key, entry in folders.items:
            if not key.isdigit():
                continue
            if isinstance(entry, steam_vdf.Section):
                path = entry.string("path")
                if path:
                    found.append(path)
            elif entry:
                found.append(entry)
    return found


def app_name(library: str, app: str) -> Optional[str]:
    try:
        manifest = steam_vdf.load(os.path.join(library, "steamapps", "appmanifest_%s.acf" % app))
    except (OSError, steam_vdf.FormatError):
        return None
    name = manifest.find("AppState", "name")
    return name if isinstance(name, str) else None


def tool_name(folder: str) -> str:
    """A compatibility tool's name as Steam shows it: its
    compatibilitytool.vdf's display_name, else the folder's name."""
    try:
        tool = steam_vdf.load(os.path.join(folder, "compatibilitytool.vdf"))
    except (OSError, steam_vdf.FormatError):
        return os.path.basename(folder)
    tools = tool.find("compatibilitytools", "compat_tools")
    if isinstance(tools, steam_vdf.Section):
        for _, entry in tools.items:
            if isinstance(entry, steam_vdf.Section) and entry.string("display_name"):
                return str(entry.string("display_name"))
    return os.path.basename(folder)


def _last_proton(compat_folder: str) -> List[str]:
    """The Proton version that last ran a prefix, as its version file keeps
    it (for example "8.0-105" or "GE-Proton8-25")."""
    try:
        with open(os.path.join(compat_folder, "version"), encoding="utf-8", errors="replace") as file:
            text = file.read().strip()
    except OSError:
        return []
    return [text] if text else []
