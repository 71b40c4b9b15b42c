"""The start's scratch folders, marquell-config.XXXXXXXX in the temporary
folder (or in a prefix's drive C:, for a prefix without the others), where
Wine's regedit reads and writes the preparation's files.

A folder is removed when its start is done with it, even when a signal
ends the start (stops.py). One that a start killed outright (SIGKILL)
leaves is cleared by a later start: each folder is locked (flock) by the
start that made it for as long as that start runs, so an unlocked one is a
dead start's. Only the player's own folders, not links, are looked at.
"""

from __future__ import annotations

import contextlib
import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, Optional

PREFIX = "marquell-config."
_OPEN = os.O_RDONLY | os.O_DIRECTORY | os.O_NOFOLLOW | os.O_CLOEXEC


@contextlib.contextmanager
def folder(parent: Optional[str] = None) -> Iterator[str]:
    """A new scratch folder in parent (the temporary folder by default),
    held by this start until the block ends, then removed."""
    import fcntl
    import shutil
    import tempfile

    while True:
        path = tempfile.mkdtemp(prefix=PREFIX, dir=parent)
        lock = os.open(path, _OPEN)
        fcntl.flock(lock, fcntl.LOCK_EX)
        if os.fstat(lock).st_nlink > 0:
            break  # (not cleared as a dead start's between the two)
        os.close(lock)
    try:
        yield path
    finally:
        shutil.rmtree(path, ignore_errors=True)
        os.close(lock)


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
        entries = [entry for entry in os.scandir(parent) if entry.name.startswith(PREFIX)]
    except OSError:
        return
    for entry in entries:
        try:
            info = entry.stat(follow_symlinks=False)
            if not entry.is_dir(follow_symlinks=False) or info.st_uid != os.getuid():
                continue
            lock = os.open(entry.path, _OPEN)
        except OSError:
            continue
        try:
            import fcntl

            fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held = os.fstat(lock)
            if (held.st_dev, held.st_ino) == (info.st_dev, info.st_ino):
                import shutil  # only where a killed start left a folder

                shutil.rmtree(entry.path, ignore_errors=True)
        except OSError:
            pass  # its start still runs
        finally:
            os.close(lock)
