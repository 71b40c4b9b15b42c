"""The names that a TrueType or OpenType font file gives its fonts, from
each font's 'name' table: one font in a .ttf or .otf, several in a .ttc
collection.

Only the names stored as UTF-16 are read, those of the Windows and the
Unicode platforms: Windows and Wine take a font's names from the Windows
ones. Only the table directory and the name table are read, a few hundred
bytes of a file of megabytes.
"""

from __future__ import annotations

import os
import struct

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import BinaryIO, List, Tuple

FAMILY = 1
FULL_NAME = 4
TYPOGRAPHIC_FAMILY = 16

_FONT_VERSIONS = (0x00010000, 0x4F54544F, 0x74727565)  # TrueType, "OTTO" (CFF outlines), "true" (Apple)
_UNICODE, _WINDOWS = 0, 3
_WINDOWS_UTF16 = (0, 1, 10)  # symbol, Unicode BMP, full Unicode: all UTF-16 big-endian


class FormatError(ValueError):
    """A file that is not a font file, or whose tables lie past its end."""


def read_names(path: str) -> List[List[Tuple[int, int, str]]]:
    """For each font in the file, its names: (name ID, language ID, text),
    in the order of its name table."""
    with open(path, "rb") as file:
        size = os.fstat(file.fileno()).st_size
        head = _read(file, size, 0, 12)
        if head[:4] == b"ttcf":
            (count,) = struct.unpack_from(">I", head, 8)
            offsets = struct.unpack(">%dI" % count, _read(file, size, 12, 4 * count))
        else:
            offsets = (0,)
        return [_font_names(file, size, offset) for offset in offsets]


def _read(file: BinaryIO, size: int, offset: int, length: int) -> bytes:
    if offset + length > size:
        raise FormatError("a table lies past the end of the file")
    file.seek(offset)
    return file.read(length)


def _font_names(file: BinaryIO, size: int, offset: int) -> List[Tuple[int, int, str]]:
    version, count = struct.unpack(">IH", _read(file, size, offset, 6))
    if version not in _FONT_VERSIONS:
        raise FormatError("not a TrueType or OpenType font")
    directory = _read(file, size, offset + 12, 16 * count)
    for entry in range(count):
        tag, _, table_offset, length = struct.unpack_from(">4sIII", directory, 16 * entry)
        if tag == b"name":
            return _names(_read(file, size, table_offset, length))
    return []


def _names(table: bytes) -> List[Tuple[int, int, str]]:
    try:
        _, count, strings = struct.unpack_from(">HHH", table)
        records = [struct.unpack_from(">6H", table, 6 + 12 * record) for record in range(count)]
    except struct.error:
        raise FormatError("the name table ends inside its records") from None
    names = []
    for platform, encoding, language, name_id, length, at in records:
        if platform != _UNICODE and not (platform == _WINDOWS and encoding in _WINDOWS_UTF16):
            continue
        raw = table[strings + at : strings + at + length]
        if len(raw) != length:
            raise FormatError("a name lies past the end of the name table")
        names.append((name_id, language, raw.decode("utf-16-be", "replace")))
    return names
