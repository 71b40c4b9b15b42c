"""Legendary (legendary-gl, the Epic Games Store's games without Heroic): the
prefixes of its games, as its legendary/lfs/lgndry.py and core.py read its
files:

- Its folder is $LEGENDARY_CONFIG_PATH, else $XDG_CONFIG_HOME/legendary,
  else ~/.config/legendary.
- installed.json there: {"<AppName>": {"title": ..., "install_path": ...}},
  the games installed, by their app names.
- config.ini there (Python's configparser, keys as written, "/" for
  comments): a game's settings are the section [<AppName>], its
  environment [<AppName>.env], and [default] and [default.env] those of
  every game. A game runs in the prefix of [<AppName>] wine_prefix, else
  of WINEPREFIX in [<AppName>.env], else in [default.env]; a Proton's in
  STEAM_COMPAT_DATA_PATH's pfx; legendary's own README names [default]
  wine_prefix too. With none, the game runs where the player's
  WINEPREFIX says, else in ~/.wine (plain Wine's). It runs with
  [<AppName>] wine_executable, else [default]'s, else the wine on the
  PATH.
"""

from __future__ import annotations

import os

from ..files import read_file
from ..player.language import N_, _
from ..player.visible import escaped
from ..wine.builds import SYSTEM, WineBuild, build_of_program
from ..wine.prefix import Prefix, prefix_inside
from . import Source
from .places import LEGENDARY
from .settings_files import mapping, read_json

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Tuple

    from ..host import Home

# More blanks in a row than any setting of config.ini holds.
_BLANKS = " " * 1024

# Where a game's prefix is set, first found first: (section, key, the
# folder below it that is the prefix), "{app}" standing for its app name.
_PREFIX_SETTINGS = (
    ("{app}", "wine_prefix", ""),
    ("{app}.env", "WINEPREFIX", ""),
    ("{app}.env", "STEAM_COMPAT_DATA_PATH", "pfx"),
    ("default.env", "WINEPREFIX", ""),
    ("default", "wine_prefix", ""),
    ("default.env", "STEAM_COMPAT_DATA_PATH", "pfx"),
)


class Legendary(Source):
    NAME = "Legendary"
    PLACES = LEGENDARY
    ADVICE = N_("Start the game once with Legendary (legendary launch and the game's name), so that its Wine sets "
                "the prefix up, then run this again; or install that Wine again.")

    def __init__(self, home: Home) -> None:
        super().__init__(home)
        self.configs = self.folders("chosen_settings") or self.folders("settings")
        self._read_files: Dict[str, Dict[str, Dict[str, str]]] = {}  # by the file's path, read once

    def prefixes(self) -> Iterator[Prefix]:
        for folder in self.configs:
            settings = self._config(os.path.join(folder, "config.ini"))
            titles = {app: str(mapping(entry).get("title") or app)
                      for app, entry in read_json(os.path.join(folder, "installed.json"), None).items()}
            # Games that have settings of their own but are not installed
            # (any more) may have left the settings in their prefix too.
            apps = list(titles) + [section[: -len(".env")] if section.endswith(".env") else section
                                   for section in settings if section not in ("Legendary", "default", "default.env")
                                   and not section.startswith("Legendary.")]
            shared: Dict[str, Tuple[List[str], List[str]]] = {}
            for app in dict.fromkeys(apps):
                path = self._prefix(settings, app)
                if path is None:
                    continue
                games, wines = shared.setdefault(path, ([], []))
                games.append(titles.get(app, app))
                wines.append(_wine(settings, app))
            for path, (games, wines) in shared.items():
                yield Prefix(path, game_launcher=self.NAME, title=", ".join(games),
                             wanted_builds=list(dict.fromkeys(wines)))

    def builds(self) -> Iterator[WineBuild]:
        """The Wines that its settings name (wine_executable)."""
        for folder in self.configs:
            for values in self._config(os.path.join(folder, "config.ini")).values():
                wine = values.get("wine_executable", "")
                build = build_of_program(self.home.expand(wine), self.NAME) if os.sep in wine else None
                if build is not None:
                    yield build

    def _prefix(self, settings: Dict[str, Dict[str, str]], app: str) -> Optional[str]:
        for section, key, below in _PREFIX_SETTINGS:
            value = settings.get(section.format(app=app), {}).get(key)
            if value:
                return prefix_inside(os.path.join(self.home.expand(value), below) if below else
                                     self.home.expand(value))
        return None

    def _config(self, path: str) -> Dict[str, Dict[str, str]]:
        """config.ini's sections, as Legendary's LGDConf reads it: keys as
        written, "/" for comments, keys without values (its own notes, which
        begin with ";"), and "%" as configparser's interpolation takes it (a
        value that it refuses is left out). A file that it cannot read at
        all is a problem of the search (Legendary then starts with no
        settings)."""
        if path not in self._read_files:
            self._read_files[path] = self._read_config(path)
        return self._read_files[path]

    def _read_config(self, path: str) -> Dict[str, Dict[str, str]]:
        if not os.path.lexists(path):
            return {}
        import configparser  # only where Legendary left its settings

        parser = configparser.ConfigParser(comment_prefixes="/", allow_no_value=True)
        parser.optionxform = str  # type: ignore[assignment]
        try:
            text = read_file(path).decode("utf-8")
            if _BLANKS in text.replace("\t", " "):
                # (configparser's pattern for a line takes time that grows
                # with the square of its blanks: seconds for a line of tabs
                # of 36 KB.)
                raise configparser.Error("a line with a run of blanks that no setting holds")
            try:
                parser.read_string(text, path)
            except AttributeError:
                # configparser's own fault, where a key without a value is
                # followed by an indented line (found by tools/fuzz-readers).
                raise configparser.Error("a key without a value continued on the next line") from None
        except (OSError, configparser.Error, UnicodeDecodeError) as error:
            if isinstance(error, FileNotFoundError):
                return {}
            self.problems.append(_("Legendary's settings %(file)s could not be read (%(error)s).") % {
                "file": escaped(path), "error": getattr(error, "strerror", None) or str(error).split("\n")[0]})
            return {}
        sections: Dict[str, Dict[str, str]] = {}
        for section in parser.sections():
            values: Dict[str, str] = {}
            for key in parser.options(section):
                try:
                    value = parser.get(section, key)
                except configparser.Error:
                    continue
                if value:
                    values[key] = value
            sections[section] = values
        return sections


def _wine(settings: Dict[str, Dict[str, str]], app: str) -> str:
    """The Wine that the game runs with: a path, or the wine on the PATH
    (SYSTEM) for a bare name."""
    wine = settings.get(app, {}).get("wine_executable") or settings.get("default", {}).get("wine_executable") or "wine"
    return wine if os.sep in wine else SYSTEM
