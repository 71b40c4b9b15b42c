"""The player's files as the launcher reads and writes them.

A home holds what its programs left, in every state, and what anyone put
there: a FIFO at the name of a settings file would block an open() for
ever, a link to /dev/zero would be read until memory ran out. So a file is
read only where os.stat says it is a regular one, opened without blocking
(a FIFO put there in between), checked again once open, and read up to a
limit: otherwise an UnfitFile, an OSError, as a file that cannot be read.

A file is written whole or not at all: into a part file beside it, made by
this process alone (never a link, nor a file that someone put at that
name), locked while it is written, then renamed over the file. A start that
is killed leaves its part file, which no lock holds any more: the next
writer of that file removes it, and so may a reader of its folder that
must not take a part file for the file (a fonts folder, whose every file
Wine loads).
"""

from __future__ import annotations

import errno
import os
import stat

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import BinaryIO, Iterable, Iterator, List, Optional, Tuple

# The most of a game launcher's file that is read: their largest (Steam's
# config.vdf, a store's library) hold a few megabytes.
LIMIT = 32 * 2**20
# A registry file's: a prefix's user.reg holds a few megabytes; one of a
# thousand programs' settings, tens.
REGISTRY_LIMIT = 256 * 2**20

_PART = ".part"
# A copy is read and written a mebibyte at a time.
_COPIED_AT_ONCE = 2**20


class UnfitFile(OSError):
    """A file that the launcher does not read: not a regular file (a
    folder, a FIFO, a device), or larger than a file of its kind can be.
    Its strerror says which, in words for the player."""


def _checked(info: os.stat_result, path: str, limit: Optional[int]) -> None:
    if stat.S_ISREG(info.st_mode) and (limit is None or info.st_size <= limit):
        return
    from .player.language import _

    if not stat.S_ISREG(info.st_mode):
        raise UnfitFile(errno.EINVAL, _("it is not a regular file"), path)
    raise UnfitFile(errno.EFBIG, _("it is larger than any such file, %(size)d MB") % {
        "size": info.st_size // 2**20}, path)


def _open_regular(path: str, limit: Optional[int]) -> Tuple[int, os.stat_result]:
    """A descriptor of the regular file at path, read-only, and what fstat
    says of it."""
    try:
        _checked(os.stat(path), path, limit)
    except ValueError:  # a NUL in the name: no file is called so
        raise FileNotFoundError(errno.ENOENT, os.strerror(errno.ENOENT), path) from None
    descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOCTTY | os.O_CLOEXEC)
    try:
        info = os.fstat(descriptor)
        _checked(info, path, limit)
    except BaseException:
        os.close(descriptor)
        raise
    return descriptor, info


def open_regular(path: str) -> BinaryIO:
    """The regular file at path, open for reading (binary), whatever its
    size."""
    return os.fdopen(_open_regular(path, None)[0], "rb")


def read_file(path: str, limit: int = LIMIT, owner: Optional[int] = None) -> bytes:
    """The whole of the regular file at path, of at most limit bytes (and
    of the user owner's, where given)."""
    descriptor, info = _open_regular(path, limit)
    try:
        if owner is not None and info.st_uid != owner:
            from .player.language import _

            raise UnfitFile(errno.EPERM, _("it belongs to another user"), path)
        # In one read, where that gives all that fstat said the file holds
        # (one that grows meanwhile is taken as it was); else (a network
        # file system's short read, a file that grew) up to its end.
        chunk = os.read(descriptor, info.st_size + 1)
        if len(chunk) == info.st_size:
            return chunk
        chunks = [chunk]
        read = len(chunk)
        while chunk:
            if read > limit:
                _checked(os.fstat(descriptor), path, limit)
                raise UnfitFile(errno.EFBIG, os.strerror(errno.EFBIG), path)
            chunk = os.read(descriptor, max(info.st_size + 1 - read, 2**16))
            chunks.append(chunk)
            read += len(chunk)
        return b"".join(chunks)
    finally:
        os.close(descriptor)


def read_head(path: str, size: int) -> bytes:
    """The first size bytes of the regular file at path (all of a smaller
    one), whatever its size."""
    descriptor, _info = _open_regular(path, None)
    try:
        data = b""
        while len(data) < size:
            chunk = os.read(descriptor, size - len(data))
            if not chunk:
                break
            data += chunk
        return data
    finally:
        os.close(descriptor)


def read_text(path: str, limit: int = LIMIT) -> str:
    """A text file (UTF-8; what is not, as U+FFFD)."""
    return read_file(path, limit).decode("utf-8", "replace")


# --- Writing ----------------------------------------------------------------


def is_part_of(name: str, target: str) -> bool:
    """Whether name is a part file of a file named target: .TARGET.PID.part
    (an older release's) or .TARGET.PID.TOKEN.part."""
    lead = "." + target + "."
    if not (name.startswith(lead) and name.endswith(_PART)) or len(name) <= len(lead) + len(_PART):
        return False
    pid, _, token = name[len(lead) : -len(_PART)].partition(".")
    return pid.isdigit() and pid.isascii() and (not token or all(c in "0123456789abcdef" for c in token))


def remove_dead_parts(folder: str, target: str, names: Optional[List[str]] = None) -> None:
    """Removes the part files of target in folder that no writer holds any
    more (those of killed starts). names: the folder's names, where they
    are known."""
    try:
        descriptor = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    except OSError:
        return
    try:
        _remove_dead_parts(descriptor, target, names)
    finally:
        os.close(descriptor)


def _remove_dead_parts(folder: int, target: str, names: Optional[List[str]] = None) -> None:
    import fcntl  # only where a file is written, or a part file was seen

    for name in os.listdir(folder) if names is None else names:
        if not is_part_of(name, target):
            continue
        try:
            part = os.open(name, os.O_RDWR | os.O_NOFOLLOW | os.O_NONBLOCK | os.O_CLOEXEC, dir_fd=folder)
        except OSError:
            continue  # gone, a link, or not this user's to remove
        try:
            fcntl.flock(part, fcntl.LOCK_EX | fcntl.LOCK_NB)
            held, there = os.fstat(part), os.stat(name, dir_fd=folder, follow_symlinks=False)
            if (held.st_dev, held.st_ino) == (there.st_dev, there.st_ino):
                os.unlink(name, dir_fd=folder)
        except OSError:
            pass  # its writer still runs (the lock is held), or it went meanwhile
        finally:
            os.close(part)


def _new_part(folder: int, target: str) -> Tuple[int, str]:
    """A part file of target in folder, made here (O_EXCL | O_NOFOLLOW),
    locked, and still there once locked: a start that removed it as a dead
    start's, between the two, leaves it unlinked, and another is made."""
    import fcntl

    while True:
        name = ".%s.%d.%s%s" % (target, os.getpid(), os.urandom(4).hex(), _PART)
        part = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_NOFOLLOW | os.O_CLOEXEC, 0o666,
                       dir_fd=folder)
        try:
            fcntl.flock(part, fcntl.LOCK_EX)
            if os.fstat(part).st_nlink > 0:
                return part, name
        except BaseException:
            os.close(part)
            _unlink(name, folder)
            raise
        os.close(part)


def _unlink(name: str, folder: int) -> None:
    try:
        os.unlink(name, dir_fd=folder)
    except OSError:
        pass


def real_folder(descriptor: int, path: str) -> str:
    """The real path of the folder open as descriptor (at path)."""
    try:
        return os.readlink("/proc/self/fd/%d" % descriptor)
    except OSError:
        return os.path.realpath(path)


def within(path: str, folder: str) -> bool:
    """Whether the real path path lies in the real folder folder."""
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def write_whole(path: str, content: bytes, mode: Optional[int] = None, inside: Optional[str] = None) -> None:
    """Writes the file whole or not at all (see the module's notes): a
    desktop's menu, or Wine loading fonts, never reads half of it, and two
    launchers writing it at once each put a whole one in its place. inside:
    a folder that the file's folder must really lie in (not through a link
    that leads elsewhere), else an UnfitFile. mode: the file's, else as
    the umask gives it."""
    _write(path, (content,), mode, inside)


def copy_whole(source: str, target: str, inside: Optional[str] = None, sha256: Optional[str] = None) -> None:
    """Copies the regular file source as write_whole writes one, a part at
    a time; with sha256, only where what was copied has that hash (else an
    UnfitFile, and nothing is left written)."""
    descriptor, _info = _open_regular(source, None)
    try:
        digest = None
        if sha256 is not None:
            import hashlib  # only for a copy that is checked

            digest = hashlib.sha256()

        def parts() -> Iterator[bytes]:
            while True:
                chunk = os.read(descriptor, _COPIED_AT_ONCE)
                if not chunk:
                    if digest is not None and digest.hexdigest() != sha256:
                        from .player.language import _

                        raise UnfitFile(errno.EIO, _("it is not whole: its content is not what it should be"),
                                        source)
                    return
                if digest is not None:
                    digest.update(chunk)
                yield chunk

        _write(target, parts(), None, inside)
    finally:
        os.close(descriptor)


def _write(path: str, chunks: Iterable[bytes], mode: Optional[int], inside: Optional[str]) -> None:
    """Writes chunks into a part file of path, then renames it to path
    (once chunks are all written, without error)."""
    folder_path = os.path.dirname(path) or "."
    target = os.path.basename(path)
    folder = os.open(folder_path, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
    try:
        if inside is not None and not within(real_folder(folder, folder_path), os.path.realpath(inside)):
            from .player.language import _

            raise UnfitFile(errno.EXDEV, _("it leads outside %(folder)s, to %(real)s") % {
                "folder": inside, "real": real_folder(folder, folder_path)}, folder_path)
        _remove_dead_parts(folder, target)
        part, name = _new_part(folder, target)
        renamed = False
        try:
            for chunk in chunks:
                view = memoryview(chunk)
                while view:
                    view = view[os.write(part, view) :]
            if mode is not None:
                os.fchmod(part, mode)
            os.rename(name, target, src_dir_fd=folder, dst_dir_fd=folder)
            renamed = True
        finally:
            if not renamed:
                _unlink(name, folder)
            os.close(part)
    finally:
        os.close(folder)
