"""The names that a TrueType or OpenType font file gives its fonts, from
each font's 'name' table: one font in a .ttf or .otf, several in a .ttc
collection.

Only the names stored as UTF-16 are read, those of the Windows and the
Unicode platforms: Windows and Wine take a font's names from the Windows
ones. Only the table directory and the name table are read, a few hundred
bytes of a file of megabytes.
"""

from __future__ import annotations

import struct

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import BinaryIO, Dict, List, Tuple

FAMILY = 1
FULL_NAME = 4
TYPOGRAPHIC_FAMILY = 16

_FONT_VERSIONS = (0x00010000, 0x4F54544F, 0x74727565)  # TrueType, "OTTO" (CFF outlines), "true" (Apple)
_UNICODE, _WINDOWS = 0, 3
_WINDOWS_UTF16 = (0, 1, 10)  # symbol, Unicode BMP, full Unicode: all UTF-16 big-endian


# A collection holds a few fonts (Noto Sans CJK's, ten); far more is no font
# file's.
MOST_FONTS = 256


class FormatError(ValueError):
    """A file that is not a font file, or whose tables lie past its end,
    or claim more than the file holds."""


def names_in(file: BinaryIO, size: int) -> List[List[Tuple[int, int, str]]]:
    """For each font in the font file open as file, of size bytes, its
    names: (name ID, language ID, text), in the order of its name table.
    What is read and decoded of it stays within a few times its size,
    whatever its tables claim (fonts of a collection that all name one
    table, names that all name one string)."""
    budget = _Budget(size)
    head = _read(file, size, 0, 12, budget)
    if head[:4] == b"ttcf":
        (count,) = struct.unpack_from(">I", head, 8)
        if count > MOST_FONTS:
            raise FormatError("a collection of more fonts than any")
        offsets = struct.unpack(">%dI" % count, _read(file, size, 12, 4 * count, budget))
    else:
        offsets = (0,)
    return [_font_names(file, size, offset, budget) for offset in offsets]


class _Budget:
    """What may still be read and decoded of a file: four times its size."""

    def __init__(self, size: int) -> None:
        self.left = 4 * size + 2**16

    def spend(self, amount: int) -> None:
        self.left -= amount
        if self.left < 0:
            raise FormatError("its tables claim more than the file holds")


def _read(file: BinaryIO, size: int, offset: int, length: int, budget: _Budget) -> bytes:
    if offset + length > size:
        raise FormatError("a table lies past the end of the file")
    budget.spend(length)
    file.seek(offset)
    data = file.read(length)
    if len(data) != length:
        raise FormatError("the file ends before its tables")
    return data


def _font_names(file: BinaryIO, size: int, offset: int, budget: _Budget) -> List[Tuple[int, int, str]]:
    version, count = struct.unpack(">IH", _read(file, size, offset, 6, budget))
    if version not in _FONT_VERSIONS:
        raise FormatError("not a TrueType or OpenType font")
    directory = _read(file, size, offset + 12, 16 * count, budget)
    for entry in range(count):
        tag, _, table_offset, length = struct.unpack_from(">4sIII", directory, 16 * entry)
        if tag == b"name":
            return _names(_read(file, size, table_offset, length, budget), budget)
    return []


def _names(table: bytes, budget: _Budget) -> List[Tuple[int, int, str]]:
    try:
        _, count, strings = struct.unpack_from(">HHH", table)
        records = [struct.unpack_from(">6H", table, 6 + 12 * record) for record in range(count)]
    except struct.error:
        raise FormatError("the name table ends inside its records") from None
    names = []
    decoded: Dict[Tuple[int, int], str] = {}  # a string that several records name, once
    for platform, encoding, language, name_id, length, at in records:
        if platform != _UNICODE and not (platform == _WINDOWS and encoding in _WINDOWS_UTF16):
            continue
        text = decoded.get((at, length))
        if text is None:
            raw = table[strings + at : strings + at + length]
            if len(raw) != length:
                raise FormatError("a name lies past the end of the name table")
            budget.spend(length)
            text = decoded[at, length] = raw.decode("utf-16-be", "replace")
        names.append((name_id, language, text))
    return names
