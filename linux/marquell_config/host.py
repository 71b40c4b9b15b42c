"""What this machine and the player's home offer the launcher: the folders
in a folder, a home-relative path as game launchers write them, real
paths, and the programs on the PATH (files.py reads and writes the
files)."""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple


def listdir(folder: str) -> List[str]:
    """The names in folder, sorted; none where it cannot be read."""
    try:
        return sorted(os.listdir(folder))
    except (OSError, ValueError):  # (a NUL in the name, as a launcher's file may give it)
        return []


def expand_home(path: str, home: str) -> str:
    """A path as a game launcher's settings may write it, with ~ for the
    home."""
    if path == "~" or path.startswith("~/"):
        return home + path[1:]
    return path


class RealPaths:
    """Real paths, as os.path.realpath gives them, with the real path of
    each folder found once: the prefixes of a large library lie in the same
    few folders, which realpath would walk again, part by part, for each.
    Which names in a folder are links is read from the folder's listing
    (no call for each) once a second name there is asked for."""

    def __init__(self) -> None:
        self._known: Dict[str, str] = {"/": "/"}
        self._asked: Dict[str, Optional[Dict[str, bool]]] = {}  # folder: its names' being links, once listed

    def of(self, path: str) -> str:
        known = self._known.get(path)
        if known is not None:
            return known
        parent, _, name = path.rpartition("/")
        if not path.startswith("/") or name in ("", ".", "..") or not parent or parent.endswith("/"):
            real = os.path.realpath(path)
        else:
            folder = self.of(parent)
            real = folder + name if folder == "/" else folder + "/" + name
            if self._is_link(folder, name, real):
                real = os.path.realpath(real)
        self._known[path] = real
        return real

    def _is_link(self, folder: str, name: str, path: str) -> bool:
        if folder not in self._asked:
            self._asked[folder] = None  # the first name asked for there
            return os.path.islink(path)
        links = self._asked[folder]
        if links is None:
            try:
                with os.scandir(folder) as entries:
                    links = self._asked[folder] = {entry.name: entry.is_symlink() for entry in entries}
            except OSError:
                links = self._asked[folder] = {}
        found = links.get(name)
        return os.path.islink(path) if found is None else found


def which(name: str, path: Optional[str] = None) -> Optional[str]:
    """The program that the shell would start as name, on path (else the
    PATH)."""
    for folder in (os.environ.get("PATH", "") if path is None else path).split(os.pathsep):
        candidate = os.path.join(folder or ".", name)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None


class Home:
    """The player's home, and its XDG base folders (freedesktop.org's
    rules) as the game launchers take them: XDG_CONFIG_HOME,
    XDG_DATA_HOME and XDG_CACHE_HOME where set to a full path, else
    ~/.config, ~/.local/share and ~/.cache. (A relative value, which those rules call
    invalid, each program would take from its own working folder, which
    nobody can know afterwards: it is passed over.)"""

    def __init__(self, path: str, env: Dict[str, str]) -> None:
        self.path = path
        self.env = env
        self.config = _base_folder(env, "XDG_CONFIG_HOME", os.path.join(path, ".config"))
        self.data = _base_folder(env, "XDG_DATA_HOME", os.path.join(path, ".local", "share"))
        self.cache = _base_folder(env, "XDG_CACHE_HOME", os.path.join(path, ".cache"))
        # The launcher's own folder there (__main__ keeps the compiled
        # modules in it too).
        self.launcher_cache = os.path.join(self.cache, "marquell-config")

    def join(self, *parts: str) -> str:
        return os.path.join(self.path, *parts)

    def config_folders(self, *parts: str) -> List[str]:
        """parts below the config folder, then below ~/.config where that is
        another (files stay where an earlier setting put them)."""
        return _both(self.config, os.path.join(self.path, ".config"), parts)

    def data_folders(self, *parts: str) -> List[str]:
        """parts below the data folder, then below ~/.local/share where that
        is another."""
        return _both(self.data, os.path.join(self.path, ".local", "share"), parts)

    def expand(self, path: str) -> str:
        return expand_home(path, self.path)


def _base_folder(env: Dict[str, str], name: str, default: str) -> str:
    value = env.get(name, "")
    return value.rstrip("/") or "/" if os.path.isabs(value) else default


def _both(first: str, default: str, parts: Tuple[str, ...]) -> List[str]:
    folders = [os.path.join(first, *parts)]
    if os.path.realpath(first) != os.path.realpath(default):
        folders.append(os.path.join(default, *parts))
    return folders
