"""Lutris: the prefixes of its Wine games and its Wine runners.

Lutris keeps its data in $XDG_DATA_HOME/lutris (~/.local/share/lutris) and
its settings in $XDG_CONFIG_HOME/lutris (~/.config/lutris) where that folder
exists, else with the data (0.5.15 and later); the Flatpak keeps both under
~/.var/app/net.lutris.Lutris. Its library is the SQLite database pga.db in
the data folder (or where lutris.conf's pga_path says), whose table games
has a row a game: its name, its runner, its folder (directory) and the name
of its settings file (configpath: games/<configpath>.yml). Lutris reads the
settings files that rows name and no others; where there is no database
(or it cannot be read), every file in games/ is taken.

A game's settings, written by PyYAML: "game: prefix:" names the prefix;
without it Lutris looks for one around the game's program ("game: exe:",
taken in the game's folder when it is relative): in the program's folder
and each folder above it, a prefix (drive_c/ and user.reg) or one kept in
its prefix/ or pfx/. "wine: version:" names the runner, else
runners/wine.yml does. Runners are <data>/runners/wine/<version> (Protons
too since 0.5.20; runners/proton before), or where lutris.conf's runner_dir
says. New games go to ~/Games/<slug> unless system.yml's game_path says
otherwise.

A game that runs through umu (its version "ge-proton", which current
Lutris takes where none is set, or a Proton's) and that has no prefix of
its own, named or around its program, gets none from Lutris: umu then
takes ~/Games/<store> where the game comes from a store (Lutris gives umu
the row's service as STORE, "humble" for humblebundle), else
~/Games/umu/umu-default (lutris/util/wine/proton.py, umu's umu_run.py).
"""

from __future__ import annotations

import os

from ..files import read_text
from ..host import listdir
from ..wine.builds import WineBuild, builds_below
from ..wine.prefix import Prefix, prefix_inside, prefixes_in
from ..player.language import N_, _
from ..player.visible import escaped
from . import Source
from .places import LUTRIS
from .settings_files import mapping, read_yaml, string

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Iterator, List, Optional, Tuple

    from ..host import Home

# The columns of pga.db's games that the launcher reads; every version of
# Lutris since 0.5.2 has them, in an order that has changed.
_COLUMNS = ("name", "runner", "directory", "installed", "configpath", "service")
# The version that stands for "the GE-Proton that umu provides".
_UMU_VERSION = "ge-proton"


class Installation:
    """One Lutris: its settings folder (where it is there, else the data
    folder) and its data folder."""

    def __init__(self, config: str, data: str) -> None:
        self.data = data
        self.config = config if os.path.isdir(config) else self.data
        self.settings = _lutris_conf(os.path.join(self.config, "lutris.conf"))

    def game_folders(self) -> List[str]:
        """Where its games' settings are: the settings folder's games/, and
        the other's, where an older Lutris may have left them."""
        return list(dict.fromkeys([os.path.join(self.config, "games"), os.path.join(self.data, "games")]))

    def database(self) -> str:
        return self.settings.get("pga_path") or os.path.join(self.data, "pga.db")

    def runners(self) -> str:
        return self.settings.get("runner_dir") or os.path.join(self.data, "runners")


class Lutris(Source):
    NAME = "Lutris"
    PLACES = LUTRIS
    ADVICE = N_("Start the game once from Lutris, so that its Wine runner sets the prefix up, then run this again; "
                "or install that runner again in Lutris (Manage runners: Wine).")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self.installations = [Installation(config, data) for config, data in LUTRIS.paired(home, "settings", "data")]
        self._proton_folders: Optional[List[str]] = None

    def prefixes(self) -> Iterator[Prefix]:
        for lutris in self.installations:
            runner = read_yaml(os.path.join(lutris.config, "runners", "wine.yml"), self.problems)
            default = string(mapping(runner.get("wine")), "version")
            # umu's prefix of the games without one of their own: the
            # versions and names of the games that share it.
            shared: Dict[str, Tuple[List[str], List[str]]] = {}
            for title, settings, folder, service in self._games(lutris):
                game = mapping(settings.get("game"))
                version = string(mapping(settings.get("wine")), "version") or default
                path = self._game_prefix(game, folder)
                if path is not None:
                    yield Prefix(path, game_launcher=self.NAME, title=title, wanted_builds=[version] if version else [])
                elif not string(game, "prefix") and self._runs_through_umu(version):
                    path = prefix_inside(self._umu_prefix(service))
                    if path is not None:
                        versions, titles = shared.setdefault(path, ([], []))
                        versions.append(version or _UMU_VERSION)
                        titles.append(title)
            for path, (versions, titles) in shared.items():
                yield self._umu_games(path, versions, titles)
        for root in self._game_roots():
            for name, path in prefixes_in(root):
                yield Prefix(path, game_launcher=self.NAME, title=name)

    def _games(self, lutris: Installation) -> Iterator[Tuple[str, Dict[str, Any], Optional[str], Optional[str]]]:
        """(title, settings, folder, service) of each Wine game of an
        installation."""
        rows = self._library(lutris)
        if rows is None:
            for games in lutris.game_folders():
                for name in listdir(games):
                    if name.endswith(".yml"):
                        settings = read_yaml(os.path.join(games, name), self.problems)
                        yield name[: -len(".yml")].rsplit("-", 1)[0], settings, None, None
            return
        for row in rows:
            if row.get("runner") != "wine" or not row.get("installed") or not row.get("configpath"):
                continue
            for games in lutris.game_folders():
                file = os.path.join(games, "%s.yml" % row["configpath"])
                if os.path.isfile(file):
                    title, service = row.get("name"), row.get("service")
                    yield (title if isinstance(title, str) and title else str(row["configpath"]),
                           read_yaml(file, self.problems), row.get("directory"),
                           service if isinstance(service, str) and service else None)
                    break

    def _library(self, lutris: Installation) -> Optional[List[Dict[str, Any]]]:
        """The rows of pga.db's games, or None where there is no database."""
        path = lutris.database()
        if not os.path.isfile(path):
            return None
        import sqlite3  # only where Lutris keeps a library

        try:
            # Read-only: Lutris may be running and writing it.
            connection = sqlite3.connect("file:%s?mode=ro" % _uri_path(path), uri=True)
            try:
                present = {row[1] for row in connection.execute("PRAGMA table_info(games)")}
                columns = [column for column in _COLUMNS if column in present]
                if "configpath" not in columns:
                    raise sqlite3.DatabaseError("it has no table of games")
                rows = connection.execute("SELECT %s FROM games" % ", ".join(columns)).fetchall()
            finally:
                connection.close()  # a connection's with-block ends its transaction, not the connection
        except (sqlite3.Error, UnicodeDecodeError) as error:
            # (A text in it that is not UTF-8, a table's name in a damaged
            # schema among them, is a UnicodeDecodeError.)
            said = _("some of its text is not UTF-8") if isinstance(error, UnicodeDecodeError) else error
            self.problems.append(_("Lutris' library %(file)s could not be read (%(error)s).") % {"file": escaped(path),
                                                                                               "error": said})
            return None
        return [dict(zip(columns, row)) for row in rows]

    def _game_prefix(self, game: Dict[str, Any], folder: Optional[str]) -> Optional[str]:
        prefix = string(game, "prefix")
        if prefix:
            return prefix_inside(self.home.expand(prefix))
        exe = string(game, "exe")
        if exe is None:
            return None
        exe = self.home.expand(exe)
        if not os.path.isabs(exe):
            if not isinstance(folder, str) or not folder:
                return None
            exe = os.path.join(self.home.expand(folder), exe)
        return _prefix_around(exe)

    def _umu_games(self, path: str, versions: List[str], titles: List[str]) -> Prefix:
        """umu's prefix at path of the games titles, with the Protons that
        the games name (the one that last set it up records itself in the
        prefix: wine/proton_record)."""
        wanted = [version for version in versions if version != _UMU_VERSION]
        return Prefix(path, game_launcher=self.NAME, title=", ".join(titles), wanted_builds=list(dict.fromkeys(wanted)))

    def _runs_through_umu(self, version: Optional[str]) -> bool:
        """Whether Lutris runs a game of this version through umu: the
        GE-Proton that umu provides, or a Proton (a build with a proton
        script) among its runners or Steam's."""
        if version is None or version.casefold() == _UMU_VERSION:
            return True
        if self._proton_folders is None:
            from .steam import Steam  # only for a game without a prefix of its own

            self._proton_folders = [os.path.join(self.home.expand(lutris.runners()), kind)
                                    for lutris in self.installations for kind in ("wine", "proton")]
            self._proton_folders += [os.path.join(steamapps, "common") for steamapps in Steam(self.home).steamapps()]
        return any(os.path.isfile(os.path.join(folder, version, "proton")) for folder in self._proton_folders)

    def _umu_prefix(self, service: Optional[str]) -> str:
        """The prefix that umu takes for a game without one of its own, in
        its ~/Games, which is Lutris's folder of games too."""
        (games,) = self.folders("games")
        if service:
            return os.path.join(games, "humble" if service == "humblebundle" else service)
        return os.path.join(games, "umu", "umu-default")

    def _game_roots(self) -> List[str]:
        """~/Games, and where system.yml's game_path puts new games."""
        roots = self.folders("games")
        for lutris in self.installations:
            system = read_yaml(os.path.join(lutris.config, "system.yml"), self.problems)
            game_path = string(mapping(system.get("system")), "game_path")
            if game_path:
                roots.append(self.home.expand(game_path))
        return list(dict.fromkeys(roots))

    def builds(self) -> Iterator[WineBuild]:
        folders: List[str] = []
        for lutris in self.installations:
            runners = self.home.expand(lutris.runners())
            folders += [os.path.join(runners, "wine"), os.path.join(runners, "proton")]
        for folder in dict.fromkeys(folders):
            yield from builds_below(folder, self.NAME)


def _prefix_around(exe: str) -> Optional[str]:
    """The prefix that Lutris finds around a program: in the program's
    folder or one above it, a prefix or one kept in its prefix/ or pfx/."""
    folder = exe
    while folder not in ("/", ""):
        folder = os.path.dirname(folder)
        for candidate in (folder, os.path.join(folder, "prefix"), os.path.join(folder, "pfx")):
            if os.path.isdir(os.path.join(candidate, "drive_c")) and os.path.exists(os.path.join(candidate, "user.reg")):
                return prefix_inside(candidate)
    return None


def _uri_path(path: str) -> str:
    """A path as SQLite's file: URIs write it."""
    return "".join("%%%02X" % ord(c) if c in "%?#" else c for c in path)


def _lutris_conf(path: str) -> Dict[str, str]:
    """lutris.conf's [lutris] settings (an INI file)."""
    if not os.path.lexists(path):
        return {}
    from ..formats import ini_file  # only where Lutris left its settings

    try:
        return ini_file.sections(read_text(path)).get("lutris", {})
    except OSError:
        return {}
