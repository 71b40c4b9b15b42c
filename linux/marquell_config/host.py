"""What this machine and the player's home offer the launcher: the folders
in a folder, a home-relative path as game launchers write them, and the
programs on the PATH."""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional


def listdir(folder: str) -> List[str]:
    """The names in folder, sorted; none where it cannot be read."""
    try:
        return sorted(os.listdir(folder))
    except OSError:
        return []


def expand_home(path: str, home: str) -> str:
    """A path as a game launcher's settings may write it, with ~ for the
    home."""
    if path == "~" or path.startswith("~/"):
        return home + path[1:]
    return path


def which(name: str, path: Optional[str] = None) -> Optional[str]:
    """The program that the shell would start as name, on path (else the
    PATH)."""
    for folder in (os.environ.get("PATH", "") if path is None else path).split(os.pathsep):
        candidate = os.path.join(folder or ".", name)
        if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
            return candidate
    return None
