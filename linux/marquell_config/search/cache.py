"""What the search learnt of each registry file it looked in (whether it
holds Marquell's key), kept in the player's cache folder, so that a start on
a home that has not changed reads none of them again: a player with a large
Steam library would otherwise wait for hundreds of files at every start.

The file is $XDG_CACHE_HOME/marquell-config/search (else ~/.cache/...),
lines of text:

    MarquellConfig search 1
    release 1.0
    uid 1000
    1 104250 1712345678123456789 393219 /home/.../pfx/user.reg
    ...
    end 2000

one line a file: 1 where it holds the key (else 0), its size, modification
time in nanoseconds and inode, and its path (a backslash and a line break
in it written as \\\\ and \\n). A file is taken from it only while those
three are as recorded: Wine saves a registry file as a new one (a new
inode) each time, and any other writer changes its time. A file changed
too recently for its time to tell one change from the next (clocks of file
systems step in ticks, of up to two seconds) is not recorded.

A cache that is missing, unreadable, cut short, of another release or
another user, or in any way not as written above is ignored, and written
anew: whole or not at all (a part file of this process's own, then a
rename), so that two launchers started together leave one of theirs, never
a mixture; a cache folder that cannot be written means no cache. Nothing
is taken on its word alone: the prefix that a start uses is read from its
own files (the catalogue checks it).
"""

from __future__ import annotations

import os
import time

from .. import release
from ..host import write_whole

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, Dict, List, Tuple

    from ..host import Home
    from ..wine.registry_files import RegistryFiles

    # A file's identity (b"size mtime_ns inode") and whether it holds the key.
    Entry = Tuple[bytes, bool]

FORMAT = b"MarquellConfig search 1"
NAME = "search"
# How long ago a file must have changed for its time to tell that change
# from the next one (FAT's clock ticks every two seconds).
SETTLED_NS = 2 * 10**9


class SearchCache:
    """The cache of one start: what it found in the file (old), and what
    this search learnt (new), which it writes when the two differ."""

    def __init__(self, path: str, old: Dict[str, Entry]) -> None:
        self.path = path
        self.old = old
        self.new: Dict[str, Entry] = {}
        # A file changed after this may change again unseen.
        self.settled = time.time_ns() - SETTLED_NS

    @classmethod
    def of(cls, home: Home) -> SearchCache:
        """The player's cache, or an empty one where it cannot be taken."""
        path = os.path.join(home.launcher_cache, NAME)
        return cls(path, _read(path))

    def forget(self) -> SearchCache:
        """The same cache with nothing taken from the file (written anew)."""
        return SearchCache(self.path, {})

    def holds(self, files: RegistryFiles, read: Callable[[RegistryFiles], bool]) -> Tuple[bool, bool]:
        """Whether the prefix's user.reg holds the key (read by read where
        the cache does not know the file as it is), and whether the answer
        came from the cache. An OSError where the file cannot be read."""
        path = files.file("user.reg")
        try:
            # Before the read: a change while it reads leaves a time that
            # differs from the recorded one.
            info = os.stat(path)
        except OSError:
            return read(files), False  # not there (nothing to keep), or read says why not
        identity = b"%d %d %d" % (info.st_size, info.st_mtime_ns, info.st_ino)
        known = self.old.get(path)
        if known is not None and known[0] == identity:
            self.new[path] = known
            return known[1], True
        holds = read(files)
        if info.st_mtime_ns < self.settled:
            self.new[path] = (identity, holds)
        return holds, False

    def save(self) -> None:
        """Writes what this search learnt, where it differs from the file;
        nothing where the folder cannot be written."""
        if self.new == self.old:
            return
        lines = _header()
        for path, (identity, holds) in self.new.items():
            lines.append(b"%d %s %s" % (holds, identity, _escaped(os.fsencode(path))))
        lines.append(b"end %d" % len(self.new))
        try:
            os.makedirs(os.path.dirname(self.path), exist_ok=True)
            write_whole(self.path, b"\n".join(lines) + b"\n")
        except OSError:
            pass  # a cache folder that cannot be written: the next start searches again


def _header() -> List[bytes]:
    return [FORMAT, b"release " + release.VERSION.encode("ascii"), b"uid %d" % os.getuid()]


def _read(path: str) -> Dict[str, Entry]:
    """The entries of the cache file; none where it is not one that this
    release wrote for this user, whole."""
    try:
        with open(path, "rb") as file:
            if os.fstat(file.fileno()).st_uid != os.getuid():
                return {}
            data = file.read()
    except OSError:
        return {}
    lines = data.split(b"\n")
    header = _header()
    count = len(lines) - len(header) - 2
    if lines[: len(header)] != header or lines[-2:] != [b"end %d" % count, b""]:
        return {}
    entries: Dict[str, Entry] = {}
    try:
        for line in lines[len(header) : -2]:
            holds, size, mtime, inode, written = line.split(b" ", 4)
            if holds not in (b"0", b"1") or not (size.isdigit() and mtime.isdigit() and inode.isdigit()):
                return {}
            entries[os.fsdecode(_unescaped(written) if b"\\" in written else written)] = (
                b"%s %s %s" % (size, mtime, inode), holds == b"1")
    except ValueError:
        return {}
    return entries if len(entries) == count else {}


def _escaped(path: bytes) -> bytes:
    return path.replace(b"\\", b"\\\\").replace(b"\n", b"\\n")


def _unescaped(path: bytes) -> bytes:
    out = []
    i = 0
    while True:
        escape = path.find(b"\\", i)
        if escape < 0:
            out.append(path[i:])
            return b"".join(out)
        out.append(path[i:escape])
        after = path[escape + 1 : escape + 2]
        if after not in (b"\\", b"n"):
            raise ValueError("a bad escape")
        out.append(b"\n" if after == b"n" else b"\\")
        i = escape + 2
