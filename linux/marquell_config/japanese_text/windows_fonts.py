"""The prefix's own fonts folder, C:\\windows\\Fonts: whether it holds a font
that fits Japanese dialogs whole, and the release's one put there.

Wine loads every font file in that folder in every program that it starts
in the prefix, with no registry entry (winetricks' font verbs put fonts
there too), and lists those fonts nowhere: what they are is read from the
files' own name tables. Proton links its fonts there, ＭＳ Ｐゴシック among
them (Ume P Gothic under Microsoft's names).

The release carries Ume P Gothic (fonts/ume-pgo4.ttf beside the programs,
its licence beside it). The whole font goes into the prefix, not the
dialog's characters alone: the replacements make it every program's
ＭＳ Ｐゴシック there, the game's too. A copy, not a link: the player may
move or delete the release's folder.
"""

from __future__ import annotations

import errno
import os

from .. import files, release
from ..formats import font_names
from ..host import listdir
from . import fonts

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Optional

RELEASE_FAMILY = "Ume P Gothic"
_NAME_IDS = (font_names.FAMILY, font_names.FULL_NAME, font_names.TYPOGRAPHIC_FAMILY)


def folder(prefix: str) -> str:
    """The prefix's C:\\windows\\Fonts, in the case its name has on disk
    (Wine's own is "Fonts"; Wine does not mind the case)."""
    windows = os.path.join(prefix, "drive_c", "windows")
    for name in listdir(windows):
        if name.casefold() == "fonts" and os.path.isdir(os.path.join(windows, name)):
            return os.path.join(windows, name)
    return os.path.join(windows, "Fonts")


def fitting_file(fonts_folder: str) -> Optional[str]:
    """A file in the folder whose fonts include a fitting family, by any of
    its names, or None. A part file is never one (Wine would load it, and
    a copy cut short draws no text): those of the release's font that no
    start still writes are removed. The release's font counts only where
    it is whole, as the release has it."""
    names = listdir(fonts_folder)
    ours = os.path.basename(release.FONT).lower()
    parts = [name for name in names if files.is_part_of(name, ours)]
    if parts:
        files.remove_dead_parts(fonts_folder, ours, parts)
    for name in names:
        if name.startswith(".") and name.endswith(".part"):
            continue
        path = os.path.join(fonts_folder, name)
        try:
            if name == ours and not is_whole(path):
                continue
            with files.open_regular(path) as file:
                faces = font_names.names_in(file, os.fstat(file.fileno()).st_size)
        except (OSError, font_names.FormatError):
            continue  # a folder, a link to nothing, not a font
        for names_of_face in faces:
            if any(name_id in _NAME_IDS and text in fonts.FITTING_NAMES for name_id, _, text in names_of_face):
                return path
    return None


def is_whole(path: str) -> bool:
    """Whether the file at path is the release's font, whole: its size and
    SHA-256 those of the release's."""
    if os.stat(path).st_size != release.FONT_SIZE:
        return False
    import hashlib  # only for a prefix that holds the release's font

    digest = hashlib.sha256()
    with files.open_regular(path) as file:
        for chunk in iter(lambda: file.read(2**20), b""):
            digest.update(chunk)
    return digest.hexdigest() == release.FONT_SHA256


def copy_release_font(prefix: str, fonts_folder: str, font: str = release.FONT) -> str:
    """Copies the release's font into the prefix's fonts folder under its
    own name, whole or not at all (Wine would load a copy cut short), only
    where the folder is really the prefix's (not a link that leads out of
    it), and only as the release has it: the copy's path, else an
    OSError that says why."""
    _make_inside(fonts_folder, prefix)
    target = os.path.join(fonts_folder, os.path.basename(font).lower())
    files.copy_whole(font, target, inside=prefix, sha256=release.FONT_SHA256)
    return target


def _make_inside(folder: str, prefix: str) -> None:
    """Makes folder and the folders above it that are missing, where the
    nearest one that is there lies in the prefix."""
    missing = []
    while not os.path.isdir(folder):
        missing.append(folder)
        folder = os.path.dirname(folder)
    real = os.path.realpath(folder)
    if not files.within(real, os.path.realpath(prefix)):
        from ..player.language import _

        raise files.UnfitFile(errno.EXDEV, _("it leads outside %(folder)s, to %(real)s") % {
            "folder": prefix, "real": real}, folder)
    for made in reversed(missing):
        os.mkdir(made)
