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

import os

from .. import release
from ..formats import font_names
from ..files import copy_whole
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
    its names, or None."""
    for name in listdir(fonts_folder):
        path = os.path.join(fonts_folder, name)
        try:
            faces = font_names.read_names(path)
        except (OSError, font_names.FormatError):
            continue  # a folder, a link to nothing, not a font
        for names in faces:
            if any(name_id in _NAME_IDS and text in fonts.FITTING_NAMES for name_id, _, text in names):
                return path
    return None


def copy_release_font(fonts_folder: str, font: str = release.FONT) -> str:
    """Copies the release's font into the folder under its own name, whole
    or not at all (Wine would load a copy cut short): the copy's path."""
    os.makedirs(fonts_folder, exist_ok=True)
    target = os.path.join(fonts_folder, os.path.basename(font).lower())
    copy_whole(font, target)
    return target
