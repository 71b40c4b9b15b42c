"""The start's scratch folders, marquell-config.locked.XXXXXXXX in the
temporary folder (or in a prefix's drive C:, for a prefix without the
others), where Wine's regedit reads and writes the preparation's files.

A folder is removed when its start is done with it, even when a signal
ends the start (stops.py). One that a start killed outright (SIGKILL)
leaves is cleared by a later start: each folder is locked (flock) by the
start that made it for as long as that start runs, so an unlocked one is a
dead start's. An older release's start locked none, and named its folder
marquell-config.XXXXXXXX: such a folder is a dead start's only once it is
older than any start's preparation lasts (an hour; Wine's tools are given
minutes). Only the player's own folders, not links, are looked at.
"""

from __future__ import annotations

import os
import stat
import time

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Optional

PREFIX = "marquell-config."
LOCKED = PREFIX + "locked."
# How long an older release's start (which locked no folder) can have run.
LONGEST_START = 3600
_OPEN = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC


class Folder:
    """A new scratch folder in parent (the temporary folder by default),
    held by this start for as long as a with-block of it lasts, then
    removed. (A class, not contextlib's: the module costs every start its
    import.)"""

    def __init__(self, parent: Optional[str] = None) -> None:
        self.parent = parent
        self.path = ""
        self._lock = -1

    def __enter__(self) -> str:
        import fcntl
        import tempfile

        while True:
            self.path = tempfile.mkdtemp(prefix=LOCKED, dir=self.parent)
            self._lock = os.open(self.path, _OPEN)
            fcntl.flock(self._lock, fcntl.LOCK_EX)
            if os.fstat(self._lock).st_nlink > 0:
                return self.path  # (not cleared as a dead start's between the two)
            os.close(self._lock)

    def __exit__(self, *exception: Any) -> None:
        import shutil

        shutil.rmtree(self.path, ignore_errors=True)
        os.close(self._lock)


def temporary_folder(env: Dict[str, str]) -> str:
    """The folder that tempfile makes scratch folders in, without
    importing it: the first of TMPDIR, TEMP, TMP, /tmp, /var/tmp and
    /usr/tmp that is a folder this user can write."""
    for candidate in (env.get("TMPDIR"), env.get("TEMP"), env.get("TMP"), "/tmp", "/var/tmp", "/usr/tmp"):
        if candidate and os.path.isdir(candidate) and os.access(candidate, os.W_OK | os.X_OK):
            return os.path.abspath(candidate)
    return os.getcwd()


def clear_dead(parent: str) -> None:
    """Removes the scratch folders in parent that no start holds any more
    (those of killed starts), of this user's."""
    try:
        names = [name for name in os.listdir(parent) if name.startswith(PREFIX)]
    except OSError:
        return
    for name in names:
        path = os.path.join(parent, name)
        try:
            info = os.lstat(path)
            if not stat.S_ISDIR(info.st_mode) or info.st_uid != os.getuid():
                continue
            if not name.startswith(LOCKED) and info.st_mtime > time.time() - LONGEST_START:
                continue  # an older release's, which may still run
            lock = os.open(path, _OPEN)
        except OSError:
            continue
        try:
            import fcntl

            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held = os.fstat(lock)
            if (held.st_dev, held.st_ino) == (info.st_dev, info.st_ino):
                import shutil  # only where a killed start left a folder

                shutil.rmtree(path, ignore_errors=True)
        except OSError:
            pass  # its start still runs
        finally:
            os.close(lock)
