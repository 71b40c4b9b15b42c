"""Steam: its installations, their libraries, the Proton prefixes of the
games (<library>/steamapps/compatdata/APPID/pfx) and the Protons that run
them, read as Steam reads its files:

- An installation is $STEAM_DIR, ~/.steam/steam, ~/.steam/root,
  $XDG_DATA_HOME/Steam, ~/.local/share/Steam, the Flatpak's or the Snap's
  (in ~/snap or, with its hidden folder, ~/.snap/data); several of these
  names often lead to one folder, which is looked at once, by its real path.
- Its libraries are listed in steamapps/libraryfolders.vdf and
  config/libraryfolders.vdf. Steam compares their paths without regard to
  case, and a library's steamapps folder may have any case (SteamApps, as
  copied from Windows).
- Compatibility tools are the Protons installed as games
  (steamapps/common/*), and those of the folders that Steam reads tools
  from: ~/.steam/root/compatibilitytools.d (and each installation's), the
  folders that STEAM_EXTRA_COMPAT_TOOLS_PATHS lists, and
  /usr/share/steam/compatibilitytools.d and /usr/local/share/steam/...; a
  tool there is described by a compatibilitytool.vdf manifest in its folder
  or by a manifest lying in the tools' folder itself, whose install_path is
  ".", a path relative to the manifest or an absolute one; also
  $XDG_DATA_HOME/Steam/compatibilitytools.d, where umu puts the Protons it
  downloads for Steam's use too.
- A library that libraryfolders.vdf lists but whose folder holds no
  steamapps folder (a drive that is not mounted) is missing, which is said,
  not a problem: nothing can be searched behind it.
- A game's name is in its library's appmanifest_APPID.acf (AppState/name,
  or AppState/UserConfig/name in old ones). A game added with "Add a
  Non-Steam Game" has none: its name is in the binary
  userdata/<user>/config/shortcuts.vdf, "shortcuts" { "0" { "appid"
  "AppName" "Exe" ... } }, where appid is a signed 32-bit number whose
  unsigned form names its compatdata folder (a shortcut of an older Steam
  has no appid: its folder is then named from the CRC-32 of Exe and
  AppName, as protontricks reads it). The tool that Steam runs the game
  with is config.vdf's
  CompatToolMapping for the game, else for every game ("0"), by its
  internal name (a Valve Proton's, such as proton_8, names the Steam app
  that it is; the player knows it as Steam shows it, "Proton 8.0"). The
  Proton that last set a prefix up records itself in compatdata/APPID
  (config_info, version: wine/proton_record).
"""

from __future__ import annotations

import os

from ..files import read_file, read_text
from ..formats import steam_vdf
from ..host import listdir
from ..wine.builds import WineBuild, build_in
from ..wine.prefix import Prefix, is_prefix
from ..player.language import N_, _, ngettext
from ..player.visible import escaped
from . import Source
from .places import STEAM

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Tuple

    from ..formats import binary_vdf
    from ..host import Home

# Valve's Protons by the internal names that CompatToolMapping uses: the
# Steam apps that they are, as Steam's logs/compat_log.txt registers them
# ("Registering tool proton_8, AppID 2348590"; the log of the player's
# Steam adds the ones that came later), and their names in Steam (its
# library's and its compatibility menu's), which the player knows them by.
_VALVE_TOOLS = {
    "proton_37": ("858280", "Proton 3.7"), "proton_316": ("961940", "Proton 3.16"),
    "proton_42": ("1054830", "Proton 4.2"), "proton_411": ("1113280", "Proton 4.11"),
    "proton_5": ("1245040", "Proton 5.0"), "proton_513": ("1420170", "Proton 5.13"),
    "proton_63": ("1580130", "Proton 6.3"), "proton_7": ("1887720", "Proton 7.0"),
    "proton_8": ("2348590", "Proton 8.0"), "proton_9": ("2805730", "Proton 9.0"),
    "proton_10": ("3658110", "Proton 10.0"), "proton_experimental": ("1493710", "Proton Experimental"),
    "proton_hotfix": ("2180100", "Proton Hotfix"),
}


def steamapps_folders(folder: str) -> List[str]:
    """The folder's steamapps folders, in any case ("steamapps" first, as
    Steam makes it)."""
    names = [name for name in listdir(folder) if name.casefold() == "steamapps"
             and os.path.isdir(os.path.join(folder, name))]
    return [os.path.join(folder, name) for name in sorted(names, reverse=True)]


def existing_path(path: str) -> str:
    """path as it is on disk, each part found without regard to case where
    it is not there as written (Steam compares library paths so)."""
    if os.path.exists(path) or not os.path.isabs(path):
        return path
    found = "/"
    for part in path.strip("/").split("/"):
        exact = os.path.join(found, part)
        if os.path.exists(exact):
            found = exact
            continue
        matches = [name for name in listdir(found) if name.casefold() == part.casefold()]
        if not matches:
            return path
        found = os.path.join(found, matches[0])
    return found


class Steam(Source):
    """The Steam installations of one home, read once."""

    NAME = "Steam"
    PLACES = STEAM
    ADVICE = N_("Start the game once from Steam, so that its Proton sets the prefix up, then run this again; or "
                "install that Proton again in Steam.")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self._roots: Optional[List[str]] = None
        self._libraries: Optional[List[str]] = None
        self._steamapps: Optional[List[str]] = None
        self._shortcuts: Optional[Dict[int, str]] = None

    def roots(self) -> List[str]:
        """Each Steam installation once, by its real path."""
        if self._roots is None:
            seen: Dict[str, None] = {}
            for folder in self.installation_folders():
                if steamapps_folders(folder) or os.path.isdir(os.path.join(folder, "config")):
                    seen.setdefault(os.path.realpath(folder))
            self._roots = list(seen)
        return self._roots

    def installation_folders(self) -> List[str]:
        """Where a Steam installation may be, best first."""
        return self.folders("installations", "flatpak", "snap")

    def libraries(self) -> List[str]:
        """Each library once, by its real path: every installation is a
        library itself, and lists the others in its libraryfolders.vdf."""
        if self._libraries is None:
            seen: Dict[str, None] = {}
            missing: Dict[str, None] = {}
            for root in self.roots():
                seen.setdefault(root)
                for listed in self._library_folders(root):
                    real = os.path.realpath(existing_path(listed))
                    if steamapps_folders(real):
                        seen.setdefault(real)
                    else:
                        missing.setdefault(listed)
            self._libraries = list(seen)
            self.missing += [_("The Steam library %(library)s, which Steam lists, is not there; if it is on a "
                               "drive, plug the drive in (or mount it) and start this again.") % {
                                 "library": escaped(library)}
                             for library in missing if os.path.realpath(existing_path(library)) not in seen]
        return self._libraries

    def steamapps(self) -> List[str]:
        """The steamapps folders of every library, each library once."""
        if self._steamapps is None:
            self._steamapps = [folder for library in self.libraries() for folder in steamapps_folders(library)]
        return self._steamapps

    def _library_folders(self, root: str) -> List[str]:
        """The libraries that an installation's libraryfolders.vdf files
        list: "libraryfolders" { "0" { "path" "..." } } today, and
        "LibraryFolders" { "1" "..." } in older Steams. A file that cannot
        be read is a problem: the libraries it lists would be missed."""
        found: List[str] = []
        failed: List[str] = []
        read = False
        files = [os.path.join(folder, "libraryfolders.vdf") for folder in steamapps_folders(root)]
        for path in files + [os.path.join(root, "config", "libraryfolders.vdf")]:
            if not os.path.exists(path):
                continue
            try:
                document = steam_vdf.loads(read_text(path))
            except (OSError, steam_vdf.FormatError) as error:
                failed.append("%s (%s)" % (escaped(path), getattr(error, "strerror", None) or error))
                continue
            read = True
            folders = document.section("libraryfolders")
            for key, entry in folders.items if folders is not None else ():
                listed = entry.string("path") if isinstance(entry, steam_vdf.Section) else entry
                if key.isdigit() and listed:
                    found.append(self._as_seen_from_here(root, listed))
        if failed and not read:
            # Translators: ", " is what goes between the names of files in a list.
            self.problems.append(ngettext(
                "Steam's list of its libraries %(files)s could not be read, so the games' prefixes in its other "
                "libraries may have been missed.",
                "Steam's lists of its libraries %(files)s could not be read, so the games' prefixes in its other "
                "libraries may have been missed.", len(failed)) % {"files": _(", ").join(failed)})
        return found

    def _as_seen_from_here(self, root: str, path: str) -> str:
        """A library path as an installation lists it: the Flatpak's Steam
        sees its own folder as ~/.local/share/Steam."""
        if root in {os.path.realpath(folder) for folder in self.folders("flatpak")} and \
                path.rstrip("/") == self.home.join(".local", "share", "Steam"):
            return root
        return path

    def prefixes(self) -> Iterator[Prefix]:
        for steamapps in self.steamapps():
            compatdata = os.path.join(steamapps, "compatdata")
            # Games only: compatdata/0 is Steam's own, for its shader cache;
            # a name with a dot is a copy that was put aside. (Paths joined
            # by hand: a library may hold thousands, and a listed name holds
            # no "/".)
            for app in listdir(compatdata):
                if app.isdigit() and app != "0":
                    folder = compatdata + "/" + app
                    pfx = folder + "/pfx"
                    if is_prefix(pfx):
                        yield Prefix(pfx, game_launcher=self.NAME, origin=folder)

    def advice(self, prefix: Prefix) -> Optional[str]:
        """Steam's advice; for a prefix that one of Valve's Protons set up
        (a Steam app in a library's steamapps/common), which Steam updates
        in place and gives back only as it is now, no advice to install it
        again."""
        from ..wine.proton_record import compat_folder, named_proton

        proton = named_proton(compat_folder(prefix.path))
        if proton is None or not any(os.path.dirname(os.path.realpath(proton)) == os.path.join(steamapps, "common")
                                     for steamapps in self.steamapps()):
            return super().advice(prefix)
        if os.path.isfile(os.path.join(proton, "proton")):
            return _("Steam has updated %(proton)s since it set the prefix up, and cannot give back the version it "
                     "had then. Start the game once from Steam, so that the Proton it has now sets the prefix up, then "
                     "run this again.") % {"proton": os.path.basename(proton)}
        return _("%(proton)s, which set the prefix up, is no longer installed, and Steam gives back only its newest "
                 "version. Start the game once from Steam, so that the Proton it runs the game with sets the prefix "
                 "up, then run this again.") % {"proton": os.path.basename(proton)}

    def searched(self) -> List[str]:
        """Each library's compatdata, whose games' prefixes it lists."""
        return [os.path.join(steamapps, "compatdata") for steamapps in self.steamapps()]

    def details(self, prefix: Prefix) -> Prefix:
        """The game's name, and the Protons that Steam runs the game with
        (read only for the prefixes that matter: a library may hold
        hundreds). (Which Proton last set the prefix up, Proton records
        itself: wine/proton_record.)"""
        if prefix.origin is None:
            return prefix
        app = os.path.basename(prefix.origin.rstrip(os.sep))
        manifest = self._app_manifest(app)
        title = None
        if manifest is not None:
            name = manifest.find("AppState", "name") or manifest.find("AppState", "UserConfig", "name")
            title = name if isinstance(name, str) and name else None
        if title is None and app.isdigit():
            title = self._shortcut_names().get(int(app))
        wanted = []
        for tool in self._compat_tools(app):
            # A Valve Proton that is not here by the name Steam shows (which
            # is its folder's name too, where Steam installs it).
            wanted.append(self._valve_tool_folder(tool) or _VALVE_TOOLS.get(tool, ("", tool))[1])
        return prefix.replace(title=title, wanted_builds=list(dict.fromkeys(wanted)))

    def _app_manifest(self, app: str) -> Optional[steam_vdf.Section]:
        """A Steam app's appmanifest_APPID.acf, from whichever library holds it."""
        for steamapps in self.steamapps():
            try:
                return steam_vdf.loads(read_text(os.path.join(steamapps, "appmanifest_%s.acf" % app)))
            except (OSError, steam_vdf.FormatError):
                continue
        return None

    def _shortcut_names(self) -> Dict[int, str]:
        """The names of the games added with "Add a Non-Steam Game", by
        the number of their compatdata folder, from every user's
        shortcuts.vdf in every installation (read once)."""
        if self._shortcuts is None:
            from ..formats import binary_vdf  # only where a prefix of Steam's holds the settings

            self._shortcuts = {}
            for root in self.roots():
                for user in listdir(os.path.join(root, "userdata")):
                    try:
                        shortcuts = binary_vdf.loads(read_file(os.path.join(root, "userdata", user, "config",
                                                                            "shortcuts.vdf")))
                    except (OSError, binary_vdf.FormatError):
                        continue
                    entries = shortcuts.block("shortcuts")
                    for _key, entry in entries.items if entries is not None else ():
                        if isinstance(entry, binary_vdf.Block):
                            name = entry.string("AppName")
                            app = _shortcut_app(entry, name)
                            if name and app is not None:
                                self._shortcuts.setdefault(app, name)
        return self._shortcuts

    def _compat_tools(self, app: str) -> List[str]:
        """The tools that config.vdf's CompatToolMapping names for the game,
        then for every game."""
        tools: List[str] = []
        for root in self.roots():
            try:
                config = steam_vdf.loads(read_text(os.path.join(root, "config", "config.vdf")))
            except (OSError, steam_vdf.FormatError):
                continue
            mapping = config.find("InstallConfigStore", "Software", "Valve", "Steam", "CompatToolMapping")
            if not isinstance(mapping, steam_vdf.Section):
                continue
            for key in (app, "0"):
                name = mapping.find(key, "name")
                if isinstance(name, str) and name:
                    tools.append(name)
        return tools

    def _valve_tool_folder(self, tool: str) -> Optional[str]:
        """The folder of a Valve Proton named by its internal name, where
        its Steam app is installed."""
        app = self._registered_tools().get(tool) or _VALVE_TOOLS.get(tool, (None, None))[0]
        manifest = self._app_manifest(app) if app else None
        installdir = manifest.find("AppState", "installdir") if manifest is not None else None
        if not isinstance(installdir, str) or not installdir:
            return None
        for steamapps in self.steamapps():
            folder = os.path.join(steamapps, "common", installdir)
            if os.path.isdir(folder):
                return folder
        return None

    def _registered_tools(self) -> Dict[str, str]:
        """internal name: app id, as Steam's compat_log.txt registers them."""
        tools: Dict[str, str] = {}
        for root in self.roots():
            try:
                log = read_text(os.path.join(root, "logs", "compat_log.txt"))
            except OSError:
                continue
            for line in log.split("\n"):
                _before, found, rest = line.partition("Registering tool ")
                name, comma, app = rest.partition(", AppID ")
                if found and comma and app.strip().isdigit():
                    tools.setdefault(name.strip(), app.strip())
        return tools

    def builds(self) -> Iterator[WineBuild]:
        seen = set()
        for build in self._tools():
            real = os.path.realpath(build.root)
            if real not in seen:
                seen.add(real)
                yield build

    def _tools(self) -> Iterator[WineBuild]:
        """The Protons installed as games, then the tools of each tools'
        folder, the folders that Steam prefers first."""
        for steamapps in self.steamapps():
            common = os.path.join(steamapps, "common")
            for name in listdir(common):
                folder = common + "/" + name  # (by hand, as in prefixes)
                if os.path.isfile(folder + "/proton"):
                    build = build_in(folder, self.NAME)
                    if build is not None:
                        yield build
        for tools in self.tool_folders():
            yield from tools_in(tools, self.NAME)

    def tool_folders(self) -> List[str]:
        """Each installation's compatibilitytools.d (where it may be: umu
        puts Protons in XDG_DATA_HOME's, for Steam too, where no Steam is),
        then the others."""
        folders = [os.path.join(folder, "compatibilitytools.d") for folder in self.installation_folders()]
        return list(dict.fromkeys(os.path.realpath(folder) for folder in folders + self.folders("tools")))


def tools_in(tools: str, owner: str) -> Iterator[WineBuild]:
    """The tools of one tools' folder: those its manifests describe, and
    folders with a proton script of their own."""
    described = set()
    names = listdir(tools)
    manifests = [os.path.join(tools, name, "compatibilitytool.vdf") for name in names]
    manifests += [os.path.join(tools, name) for name in names if name.endswith(".vdf")]
    for manifest in manifests:
        tool = _manifest_tool(manifest)
        if tool is None:
            continue
        internal, display, install_path = tool
        folder = os.path.dirname(manifest)
        candidates = [os.path.join(folder, install_path)]
        if not os.path.isabs(install_path) and folder != tools:
            candidates.append(os.path.join(tools, install_path))  # as some readers of Steam's rules take it
        for candidate in candidates:
            build = build_in(os.path.normpath(candidate), owner, display or internal, aliases=[internal])
            if build is not None:
                described.add(os.path.realpath(build.folder))
                yield build
                break
    for name in names:
        folder = os.path.join(tools, name)
        if os.path.realpath(folder) not in described and os.path.isfile(os.path.join(folder, "proton")):
            build = build_in(folder, owner)
            if build is not None:
                yield build


def _shortcut_app(entry: binary_vdf.Block, name: Optional[str]) -> Optional[int]:
    """The number of a non-Steam game's compatdata folder: its appid, a
    signed 32-bit number, taken unsigned; without one, the high half of
    the id that Steam gave such a game before, the CRC-32 of its Exe and
    AppName with the top bit set."""
    appid = entry.integer("appid")
    if appid is not None:
        return appid & 0xFFFFFFFF
    exe = entry.string("Exe")
    if exe is None or name is None:
        return None
    import zlib  # only for a shortcut of an old Steam

    return zlib.crc32((exe + name).encode("utf-8")) | 0x80000000


def _manifest_tool(path: str) -> Optional[Tuple[str, str, str]]:
    """(internal name, display name, install path) of the first tool that a
    compatibilitytool.vdf describes, for Windows programs on Linux."""
    try:
        manifest = steam_vdf.loads(read_text(path))
    except (OSError, steam_vdf.FormatError):
        return None
    tools = manifest.find("compatibilitytools", "compat_tools")
    if not isinstance(tools, steam_vdf.Section) or not tools.items:
        return None
    internal, entry = tools.items[0]
    if not isinstance(entry, steam_vdf.Section):
        return None
    if (entry.string("from_oslist") or "windows") != "windows" or (entry.string("to_oslist") or "linux") != "linux":
        return None
    return internal, entry.string("display_name") or "", entry.string("install_path") or "."

