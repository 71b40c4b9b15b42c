"""A prefix's drives: Wine starts programs only from folders that one of
them holds (winetricks' sandbox verb takes drive Z:, the whole file system,
away)."""

from __future__ import annotations

import os

from ..host import listdir

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional


def drive_folders(prefix: str) -> List[str]:
    """The real folders of the prefix's drives (dosdevices/c: and so on)."""
    dosdevices = os.path.join(prefix, "dosdevices")
    return [os.path.realpath(os.path.join(dosdevices, name)) for name in listdir(dosdevices)
            if len(name) == 2 and name[1] == ":" and os.path.isdir(os.path.join(dosdevices, name))]


# Characters that Windows allows in no file name: Wine 8 starts no program
# whose path holds one ("failed to open ...: c0000135"; a colon does no harm).
NOT_IN_WINDOWS_NAMES = '"\\*?<>|'


def startable_from(prefix: str, path: str, drives: Optional[List[str]] = None) -> bool:
    """Whether Wine can start a program at path in the prefix: one that a
    drive of the prefix holds (a prefix that Wine has not made yet gets
    drive Z: for the whole file system), under a name that Windows allows.
    drives: the prefix's drive_folders, where they are known."""
    if set(NOT_IN_WINDOWS_NAMES).intersection(path):
        return False
    if not os.path.isdir(os.path.join(prefix, "dosdevices")):
        return True
    if drives is None:
        drives = drive_folders(prefix)
    if "/" in drives:
        return True  # drive Z:, as Wine makes it, holds every folder
    real = os.path.realpath(path)
    return any(real == folder or real.startswith(folder.rstrip("/") + "/") for folder in drives)


def scratch_folder(prefix: str) -> str:
    """A folder of the prefix's own drive C: for files that Wine's programs
    are to reach in a prefix without the others."""
    return os.path.join(prefix, "drive_c", "windows", "temp")
