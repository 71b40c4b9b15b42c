"""A prefix's drives: Wine starts programs only from folders that one of
them holds (winetricks' sandbox verb takes drive Z:, the whole file system,
away)."""

from __future__ import annotations

import os

from ..host import listdir

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional, Tuple


def drives(prefix: str) -> List[Tuple[str, str]]:
    """The prefix's drives (dosdevices/c: and so on): each letter, upper
    case, with its real folder."""
    dosdevices = os.path.join(prefix, "dosdevices")
    return [(name[0].upper(), os.path.realpath(os.path.join(dosdevices, name))) for name in listdir(dosdevices)
            if len(name) == 2 and name[1] == ":" and os.path.isdir(os.path.join(dosdevices, name))]


def drive_folders(prefix: str) -> List[str]:
    """The real folders of the prefix's drives."""
    return [folder for _, folder in drives(prefix)]


def _holds(folder: str, real: str) -> bool:
    return real == folder or real.startswith(folder.rstrip("/") + "/")


def windows_path(prefix: str, path: str) -> Optional[str]:
    """path as the prefix's Windows programs see it: through drive Z:, the
    whole file system, where the prefix has it (or is not made yet, when
    Wine gives it one), else through the drive that holds it most closely;
    None where no drive holds it."""
    real = os.path.realpath(path)
    if not os.path.isdir(os.path.join(prefix, "dosdevices")):
        return "Z:" + real.replace("/", "\\")
    holding = [(letter, folder) for letter, folder in drives(prefix) if _holds(folder, real)]
    if not holding:
        return None
    letter, folder = min(holding, key=lambda drive: (drive[0] != "Z", -len(drive[1])))
    rest = real[len(folder.rstrip("/")):]
    return letter + ":" + (rest.replace("/", "\\") or "\\")


# Characters that Windows allows in no file name: Wine 8 starts no program
# whose path holds one ("failed to open ...: c0000135"; a colon does no harm).
NOT_IN_WINDOWS_NAMES = '"\\*?<>|'


def startable_from(prefix: str, path: str, folders: Optional[List[str]] = None) -> bool:
    """Whether Wine can start a program at path in the prefix: one that a
    drive of the prefix holds (a prefix that Wine has not made yet gets
    drive Z: for the whole file system), under a name that Windows allows.
    folders: the prefix's drive_folders, where they are known."""
    if set(NOT_IN_WINDOWS_NAMES).intersection(path):
        return False
    if not os.path.isdir(os.path.join(prefix, "dosdevices")):
        return True
    if folders is None:
        folders = drive_folders(prefix)
    if "/" in folders:
        return True  # drive Z:, as Wine makes it, holds every folder
    real = os.path.realpath(path)
    return any(_holds(folder, real) for folder in folders)


def scratch_folder(prefix: str) -> str:
    """A folder of the prefix's own drive C: for files that Wine's programs
    are to reach in a prefix without the others."""
    return os.path.join(prefix, "drive_c", "windows", "temp")
