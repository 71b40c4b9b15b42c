"""What Proton records of itself in a prefix that it sets up, as its proton
script writes it (CompatData.setup_prefix), whoever ran it: Steam, umu (for
Lutris, Heroic, Faugus Launcher and others) or a player by hand.

Proton keeps two files in the prefix's compatibility data folder
(STEAM_COMPAT_DATA_PATH): that is the folder above the prefix where the
prefix is its pfx folder (Steam's compatdata/APPID, Heroic's and Lutris'
Proton folders), else the prefix itself (umu's, whose pfx is a link to
its own folder):

- config_info: lines, the first its prefix version, the second the fonts
  folder of the Proton that last set the prefix up, <Proton>/files/share/
  fonts/ (dist/ in older ones; Proton 5.13 and later write the file);
- version: the prefix version, Proton's CURRENT_PREFIX_VERSION, such as
  "9.0-203" for Valve's Protons (one value is shared by several releases)
  and the release's own name, such as "GE-Proton9-20", for GE-Proton.

Together they name the Proton that set the prefix up: among copies of one
build (which carry the same stamp), the one that did.
"""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional

# Where config_info's second line ends, in the Protons' layouts.
_FONTS = ("/files/share/fonts", "/dist/share/fonts")


def compat_folder(prefix: str) -> str:
    """The folder where Proton keeps its files for the prefix at prefix."""
    return os.path.dirname(prefix) if os.path.basename(prefix) == "pfx" else prefix


def _lines(path: str, limit: int) -> List[str]:
    """The first lines of a small text file that Proton wrote; none where
    it is not there, cannot be read or is not a regular file."""
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    except OSError:
        return []
    try:
        import stat

        if not stat.S_ISREG(os.fstat(descriptor).st_mode):
            return []
        return os.read(descriptor, limit).decode("utf-8", "replace").split("\n")
    except OSError:
        return []
    finally:
        os.close(descriptor)


def named_proton(folder: str) -> Optional[str]:
    """The Proton folder that config_info in folder names, whether or not it
    is here still (a Proton removed, or updated in place since)."""
    lines = _lines(os.path.join(folder, "config_info"), 64 * 1024)
    if len(lines) < 2:
        return None
    fonts = lines[1].rstrip("/")
    for suffix in _FONTS:
        if fonts.endswith(suffix) and len(fonts) > len(suffix):
            return fonts[: -len(suffix)]
    return None


def prefix_version(folder: str) -> Optional[str]:
    """The prefix version that the version file records."""
    lines = _lines(os.path.join(folder, "version"), 256)
    version = lines[0].strip() if lines else ""
    return version or None


def record(prefix: str) -> List[str]:
    """The names and paths of the Proton that last set the prefix up, best
    first, as build hints: the folder that config_info names, that
    folder's name (a copy of it elsewhere bears it too), and the version
    file's prefix version (GE-Proton's is its release's name). None for a
    prefix that no Proton set up."""
    folder = compat_folder(prefix)
    named = named_proton(folder)
    found = [named, os.path.basename(named)] if named else []
    version = prefix_version(folder)
    # Proton's own where its config_info is beside it, or its prefix's
    # pfx (a pfx link to itself in umu's layout), not another program's.
    if version and (named or os.path.isfile(os.path.join(folder, "config_info"))
                    or os.path.isfile(os.path.join(folder, "pfx", "system.reg"))):
        found.append(version)
    return list(dict.fromkeys(name for name in found if name))
