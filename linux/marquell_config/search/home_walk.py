"""A walk of folders for Wine prefixes, knowing no game launcher: a prefix is
a folder that holds system.reg, user.reg and drive_c, as Wine makes one.

It is bounded, for a home may hold millions of folders:
- in depth: MAX_DEPTH folders below each folder it begins at. The deepest
  places where game launchers keep prefixes are 7 below the home (Bottles'
  Flatpak: ~/.var/app/com.usebottles.bottles/data/bottles/bottles/NAME;
  Heroic's ~/Games/Heroic/Prefixes/default/GAME/pfx is 6, a Steam library
  on a drive DRIVE/SteamLibrary/steamapps/compatdata/APPID/pfx 6 below the
  desktop's folder of drives), and a player's own folders for games
  (~/ゲーム/同人/サークル/タイトル/prefix) are as deep: one more, for a folder
  that a player put such a tree in.
- in time: TIME_LIMIT seconds. A home of 30,000 folders takes half a
  second here with its folders in memory; ten times as many, read from a
  disk for the first time since the machine started, take several
  seconds: the limit lets such a home be walked whole, and no more.

Each folder is walked once, by its real path: links are followed (a ~/Games
that is a link to another drive), a folder already seen by another path
(st_dev, st_ino: a loop, a second link, a bind mount) is not walked again.
A folder is only listed (os.scandir, whose entries say which are folders
without a stat of each); folders alone are stat'ed, files never.

Never entered: the system's own file systems (/proc, /sys, /dev and their
kind wherever mounted), network file systems and FUSE's (SKIPPED_KINDS:
each read is a round trip to another machine, a phone or a cloud, and may
hang; or the files are a second path of ones that are elsewhere), and
folders in which no prefix lives (PRUNED_NAMES, and the folders that the
caller already searched or knows hold none).
"""

from __future__ import annotations

import os
import stat
import time

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Callable, Collection, Dict, List, Optional, Set, Tuple

MAX_DEPTH = 8
TIME_LIMIT = 20.0  # seconds
# How many folders are walked between two looks at the clock and the
# player's Cancel.
_BETWEEN_LOOKS = 32

# Folders that no prefix lives in, by name, wherever they are.
PRUNED_NAMES = frozenset((
    # Version control's stores and build trees' caches.
    ".git", ".hg", ".svn", ".bzr", "_darcs", "CVS", "node_modules", "__pycache__",
    # A prefix's drive C: and its drives (dosdevices' links lead to / and
    # everywhere), and a copy of them put aside: a backup of a prefix's
    # drive_c holds its files, not a prefix to use.
    "drive_c", "dosdevices",
    # Steam's and Proton's shader caches (steamapps/shadercache, a umu
    # prefix's own), and the Protons' folders of Steam and umu, whose
    # default_pfx is a template, not a player's prefix.
    "shadercache", "compatibilitytools.d", "compatibilitytools",
    # fsck's, root's alone on every drive.
    "lost+found",
))
# Folders that no prefix lives in, by the name of the folder that holds
# them too (in any case): Steam's games' files.
PRUNED_BELOW = {"steamapps": frozenset(("common", "downloading", "temp"))}
# File systems that are never entered, by kind, and why.
SKIPPED_KINDS = {
    # The system's own: the kernel's and the devices' views, none of them a
    # player's folder.
    "proc": "the system's", "sysfs": "the system's", "devtmpfs": "the system's", "devpts": "the system's",
    "cgroup": "the system's", "cgroup2": "the system's", "securityfs": "the system's", "debugfs": "the system's",
    "tracefs": "the system's", "configfs": "the system's", "fusectl": "the system's", "mqueue": "the system's",
    "pstore": "the system's", "bpf": "the system's", "efivarfs": "the system's", "binfmt_misc": "the system's",
    "hugetlbfs": "the system's",
    # An automount point mounts what it stands for (often a network share)
    # when it is entered.
    "autofs": "mounted when entered",
    # Other machines' folders: every listing a round trip, and one that
    # does not answer hangs the start.
    "nfs": "network", "nfs4": "network", "cifs": "network", "smb3": "network", "smbfs": "network",
    "9p": "a virtual machine's host", "virtiofs": "a virtual machine's host", "afs": "network",
    "ceph": "network", "glusterfs": "network", "lustre": "network", "ncpfs": "network", "coda": "network",
}
# FUSE's file systems (fuse.NAME) that a player's session has, and why none
# is entered; every other fuse.* is skipped too, as a program's own view of
# something (a network, a phone, an archive, another folder). FUSE's own
# block-device file systems ("fuseblk": ntfs-3g's and exFAT's drives, where
# a Windows drive's games are) are a drive's, and entered.
FUSE_KINDS = {
    "fuse.gvfsd-fuse": "GNOME's view of network shares and phones (/run/user/UID/gvfs): every listing a request",
    "fuse.portal": "the document portal (/run/user/UID/doc): second paths of files elsewhere",
    "fuse.sshfs": "another machine, over ssh", "fuse.rclone": "a cloud drive",
    "fuse.kio-fuse": "KDE's view of network shares", "fuse.jmtpfs": "a phone", "fuse.bindfs": "a second path",
}


class Walked:
    """What a walk found: prefixes, the real paths of the folders that are
    prefixes; unreadable, (folder, error) for each folder that it could not
    list though a prefix of the player's could be in it; stopped, None
    where it walked everything within its bounds, "time" where it ran out
    of time, "cancelled" where the player stopped it; folders, how many it
    listed; seconds, how long it took."""

    def __init__(self) -> None:
        self.prefixes: List[str] = []
        self.unreadable: List[Tuple[str, str]] = []
        self.stopped: Optional[str] = None
        self.folders = 0
        self.seconds = 0.0


def mount_kinds(mountinfo: str = "/proc/self/mountinfo") -> Dict[int, str]:
    """The file systems' kinds by their device (st_dev), from the kernel's
    table of mounts (proc(5): ID, parent ID, major:minor, root, mount point,
    options, optional fields, "-", kind, source, options)."""
    kinds: Dict[int, str] = {}
    try:
        with open(mountinfo, "rb") as file:
            table = file.read(4 * 1024 * 1024).decode("utf-8", "replace")
    except OSError:
        return kinds
    for line in table.split("\n"):
        fields = line.split(" ")
        if len(fields) < 10 or "-" not in fields[6:]:
            continue
        major, colon, minor = fields[2].partition(":")
        after = fields.index("-", 6)
        if colon and major.isdigit() and minor.isdigit() and after + 1 < len(fields):
            kinds[os.makedev(int(major), int(minor))] = fields[after + 1]
    return kinds


def skipped(kind: Optional[str]) -> Optional[str]:
    """Why a file system of that kind is never entered, or None where it
    is walked."""
    if kind is None:
        return None
    if kind in SKIPPED_KINDS or kind in FUSE_KINDS:
        return SKIPPED_KINDS.get(kind) or FUSE_KINDS[kind]
    return "a program's own view of something" if kind == "fuse" or kind.startswith("fuse.") else None


# Folders of the system that a link may lead to and is never followed into.
_SYSTEM = ("/proc", "/sys", "/dev")


def walk(roots: List[str], pruned: Collection[str], going: Callable[[], bool],
         kinds: Optional[Dict[int, str]] = None, time_limit: Optional[float] = None) -> Walked:
    """Walks the folders roots (real paths) breadth first, the shallowest
    folders first, for prefixes: within MAX_DEPTH and time_limit, skipping
    the folders of pruned (real paths) and of PRUNED_NAMES. going() is
    asked every so often whether to go on (the player's Cancel).
    time_limit: TIME_LIMIT where none is given."""
    time_limit = TIME_LIMIT if time_limit is None else time_limit
    walked = Walked()
    begun = time.monotonic()
    kinds = mount_kinds() if kinds is None else kinds
    seen: Set[Tuple[int, int]] = set()
    # (real path, depth, device) of each folder to list, in order.
    queue: List[Tuple[str, int, int]] = []
    for root in roots:
        try:
            info = os.stat(root)
        except OSError:
            continue
        identity = (info.st_dev, info.st_ino)
        if stat.S_ISDIR(info.st_mode) and identity not in seen and not skipped(kinds.get(info.st_dev)):
            seen.add(identity)
            queue.append((root, 0, info.st_dev))
    uid = os.getuid()
    index = 0
    while index < len(queue):
        if index % _BETWEEN_LOOKS == 0 and index:
            if time.monotonic() - begun > time_limit:
                walked.stopped = "time"
                break
            if not going():
                walked.stopped = "cancelled"
                break
        folder, depth, device = queue[index]
        index += 1
        try:
            with os.scandir(folder) as listing:
                entries = list(listing)
        except OSError as error:
            if isinstance(error, PermissionError) and _could_hold_a_prefix(folder, uid):
                walked.unreadable.append((folder, error.strerror))
            continue
        walked.folders += 1
        if _is_prefix(entries):
            walked.prefixes.append(folder)
            continue  # a prefix holds no other (and its dosdevices lead everywhere)
        if depth >= MAX_DEPTH:
            continue
        below = PRUNED_BELOW.get(os.path.basename(folder).casefold(), ())
        for entry in entries:
            name = entry.name
            if name in PRUNED_NAMES or name in below or name.startswith(".Trash"):
                continue
            try:
                if entry.is_symlink():
                    info = os.stat(entry.path)
                    if not stat.S_ISDIR(info.st_mode):
                        continue
                    path = os.path.realpath(entry.path)
                    if path == "/" or any(path == place or path.startswith(place + "/") for place in _SYSTEM):
                        continue
                elif entry.is_dir(follow_symlinks=False):
                    info = entry.stat(follow_symlinks=False)
                    path = entry.path
                else:
                    continue
            except OSError:
                continue  # a link that leads nowhere, or gone meanwhile
            identity = (info.st_dev, info.st_ino)
            if identity in seen or path in pruned:
                continue
            seen.add(identity)
            if info.st_dev != device and skipped(kinds.get(info.st_dev)):
                continue
            queue.append((path, depth + 1, info.st_dev))
    walked.seconds = time.monotonic() - begun
    return walked


def _is_prefix(entries: List[os.DirEntry[str]]) -> bool:
    """Whether a folder's entries are a Wine prefix's: its registry files
    system.reg and user.reg, files of their own as Wine saves them (a link
    or a FIFO of that name is no prefix's, and is never opened), and its
    drive_c. Told by the listing's types alone."""
    found = set()
    for entry in entries:
        try:
            if entry.name in ("system.reg", "user.reg") and entry.is_file(follow_symlinks=False):
                found.add(entry.name)
            elif entry.name == "drive_c" and entry.is_dir():
                found.add(entry.name)
        except OSError:
            continue
    return len(found) == 3


def _could_hold_a_prefix(folder: str, uid: int) -> bool:
    """Whether a folder that cannot be listed could hold a prefix that the
    player can use: one of their own (which they could open again), or one
    that they may go through though not list. Wine runs only in a prefix it
    can reach: behind another user's folder that the player may not enter
    (fsck's lost+found, another user's home), there is none."""
    try:
        return os.lstat(folder).st_uid == uid or os.access(folder, os.X_OK)
    except OSError:
        return False
