"""What a prefix needs for Japanese dialogs to look as on Windows.

- The Japanese Windows font names (ＭＳ Ｐゴシック, MS PGothic, ＭＳ ゴシック,
  MS Gothic, MS UI Gothic and its full-width spelling) get replacements in
  HKCU\\Software\\Wine\\Fonts\\Replacements: a list of free Japanese
  families, of which Wine uses the first one installed; proportional
  families for the proportional names, fixed-pitch ones for the fixed
  names. Without them Wine falls back to the first Japanese font it meets,
  and a dialog laid out for ＭＳ Ｐゴシック cuts its captions off.
- The build's own fonts folder (its Marlett draws the title-bar buttons) is
  added to HKCU\\Software\\Wine\\Fonts\\Path, where Debian's Wine needs it.

Only what the prefix lacks is added: a replacement that is there already,
under any spelling of its name's case, stays as it is, and an existing Path
is extended, never replaced.
"""

from __future__ import annotations


from ..formats.wine_registry import REG_MULTI_SZ, REG_SZ, STRING_TYPES, Registry, Value

from ..player.language import _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional, Tuple


FONTS_KEY = "Software\\Wine\\Fonts"
REPLACEMENTS_KEY = FONTS_KEY + "\\Replacements"
EXTERNAL_FONTS_KEY = FONTS_KEY + "\\External Fonts"
KEYS = (FONTS_KEY, REPLACEMENTS_KEY, EXTERNAL_FONTS_KEY)

# Best first. Monapo, Ume P Gothic and Mona keep to the metrics of
# ＭＳ Ｐゴシック closely enough that such dialogs show every caption whole;
# the others come close (a caption or two a few pixels short) and are still
# far better than Wine's fallback.
FITTING = ("Monapo", "Ume P Gothic", "Mona")
# Every name that Wine may know a fitting family by: the family and full
# names in each language of its name table (Wine lists a font by its full
# name in the language of the system's locale where the font has it, else
# in English). ＭＳ Ｐゴシック itself fits too: Proton carries it (Ume P
# Gothic under Microsoft's names), and so may a player's copy from Windows.
FITTING_NAMES = frozenset(("Monapo", "Ume P Gothic", "梅Pゴシック", "Mona", "MS PGothic", "ＭＳ Ｐゴシック"))
PROPORTIONAL = FITTING + ("IPAPGothic", "TakaoPGothic", "VL PGothic", "IPAexGothic", "MigMix 1P", "Noto Sans CJK JP")
FIXED = ("IPAGothic", "Ume Gothic", "TakaoGothic", "VL Gothic", "MigMix 1M", "Noto Sans Mono CJK JP")
FACES: Tuple[Tuple[str, Tuple[str, ...]], ...] = (
    ("ＭＳ Ｐゴシック", PROPORTIONAL),
    ("MS PGothic", PROPORTIONAL),
    ("ＭＳ ＵＩ Ｇｏｔｈｉｃ", PROPORTIONAL),
    ("MS UI Gothic", PROPORTIONAL),
    ("ＭＳ ゴシック", FIXED),
    ("MS Gothic", FIXED),
)
FITTING_PACKAGES = "fonts-monapo, fonts-horai-umefont or fonts-mona"


class Plan:
    """What a prefix lacks: replacements to add, and the new Path value."""

    def __init__(self) -> None:
        self.faces: List[str] = []
        self.path: Optional[Value] = None
        self.fonts_folder: Optional[str] = None  # as Windows sees it

    @property
    def empty(self) -> bool:
        return not self.faces and self.path is None

    def values(self) -> List[Tuple[str, List[Value]]]:
        """The keys and values to import (full key names)."""
        keys = []
        if self.path is not None:
            keys.append(("HKEY_CURRENT_USER\\" + FONTS_KEY, [self.path]))
        if self.faces:
            families = dict(FACES)
            keys.append(
                ("HKEY_CURRENT_USER\\" + REPLACEMENTS_KEY, [Value(face, REG_MULTI_SZ, list(families[face])) for face in self.faces])
            )
        return keys

    def summary(self) -> List[str]:
        """What it adds, in sentences for the player."""
        said = []
        if self.faces:
            said.append(_("It added font replacements for %(faces)s.") % {"faces": _(", ").join(self.faces)})
        if self.path is not None:
            said.append(_("It added Wine's fonts folder %(folder)s to the font path.") % {"folder": self.fonts_folder})
        return said


def windows_path(unix_path: str) -> str:
    """A Unix folder as Windows programs see it: Wine maps drive Z: to /."""
    return "Z:" + unix_path.replace("/", "\\")


def _path_entries(value: Value) -> List[str]:
    data = value.data
    text = ";".join(data) if isinstance(data, list) else str(data)
    return [entry for entry in text.split(";") if entry]


def extended_path(present: Optional[Value], folder: str) -> Optional[Value]:
    """The Path value with folder added at its end, None when the folder is
    in it already. It is written as REG_SZ whatever its type was: Wine
    reads the font path only from a REG_SZ value, and ignores one of
    another string type (REG_EXPAND_SZ, REG_MULTI_SZ) with every folder in
    it; the entries already there are kept, in their order."""
    entries = _path_entries(present) if present is not None and present.type in STRING_TYPES else []
    if folder.casefold() in (entry.casefold() for entry in entries):
        if present is not None and present.type == REG_SZ:
            return None
    else:
        entries.append(folder)
    return Value(present.name if present is not None else "Path", REG_SZ, ";".join(entries))


def plan(registry: Registry, fonts_folder: Optional[str], seen_as: Optional[str] = None) -> Plan:
    """What the prefix, as registry shows it, lacks. fonts_folder is the
    Wine build's own fonts folder (a Unix path) when it has Marlett, and
    seen_as the folder as the prefix's Windows programs see it (through
    drive Z: unless said)."""
    result = Plan()
    result.faces = missing_faces(registry, [face for face, _families in FACES])
    if fonts_folder is not None:
        folder = seen_as or windows_path(fonts_folder)
        fonts = registry.key(FONTS_KEY)
        result.path = extended_path(fonts.value("Path") if fonts else None, folder)
        result.fonts_folder = folder
    return result


def missing_faces(registry: Registry, faces: List[str]) -> List[str]:
    replacements = registry.key(REPLACEMENTS_KEY)
    return [face for face in faces if replacements is None or replacements.value(face) is None]


def has_fitting_font(registry: Registry) -> bool:
    """Whether Wine has found a family that fits such dialogs whole among
    the fonts that fontconfig shows it: it lists them under External Fonts
    by full name ("梅Pゴシック (TrueType)"; "@" before it for the vertical
    form), in the language of the locale it last started under. (Not the
    fonts of the prefix's own fonts folder: those it lists nowhere.)"""
    key = registry.key(EXTERNAL_FONTS_KEY)
    if key is None:
        return False
    for name in key.value_names():
        name = name.lstrip("@")
        if name.endswith(")") and " (" in name:
            name = name[: name.rindex(" (")]
        if name.endswith(" Regular"):
            name = name[: -len(" Regular")]
        if name in FITTING_NAMES:
            return True
    return False

