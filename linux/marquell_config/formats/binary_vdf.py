"""Steam's binary KeyValues files, such as a user's
userdata/<user>/config/shortcuts.vdf (the games added with "Add a
Non-Steam Game").

A file is a sequence of entries, each a type byte, a key (a string ended by
a zero byte) and a value of that type, until the byte that ends a block:

    0x00 a block of entries, up to its 0x08
    0x01 a string, UTF-8, ended by a zero byte
    0x02 a signed 32-bit integer, little-endian (0x04 a pointer and 0x06
         a colour are stored the same way)
    0x03 a 32-bit float
    0x05 a string of UTF-16 units, ended by a zero unit
    0x07 an unsigned and 0x0A a signed 64-bit integer
    0x08 the end of the block (the whole file's too, which a file of no
         entries may lack)

What follows the file's last block is left alone: Steam can leave data
there. Keys ignore case, as in Steam: a Block looks them up without it and
keeps the file's order.
"""

from __future__ import annotations

import struct

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple, Union

    Value = Union[str, int, float, "Block"]

_BLOCK, _STRING, _INT32, _FLOAT32, _POINTER, _WIDE, _COLOUR, _UINT64, _END, _INT64 = (
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0A)
_NUMBERS = {_INT32: "<i", _POINTER: "<i", _COLOUR: "<i", _FLOAT32: "<f", _UINT64: "<Q", _INT64: "<q"}


class FormatError(ValueError):
    pass


class Block:
    """One block: its entries in the file's order."""

    def __init__(self) -> None:
        self.items: List[Tuple[str, Value]] = []
        self._index: Dict[str, Value] = {}

    def add(self, key: str, value: Value) -> None:
        self.items.append((key, value))
        self._index.setdefault(key.casefold(), value)

    def get(self, key: str) -> Optional[Value]:
        return self._index.get(key.casefold())

    def block(self, key: str) -> Optional[Block]:
        value = self.get(key)
        return value if isinstance(value, Block) else None

    def string(self, key: str) -> Optional[str]:
        value = self.get(key)
        return value if isinstance(value, str) else None

    def integer(self, key: str) -> Optional[int]:
        value = self.get(key)
        return value if isinstance(value, int) else None


def loads(data: bytes) -> Block:
    root = Block()
    stack = [root]
    i = 0
    while True:
        if i >= len(data):
            if len(stack) == 1:
                return root  # a file of no entries may lack its end
            raise FormatError("the file ends inside a block")
        kind = data[i]
        i += 1
        if kind == _END:
            stack.pop()
            if not stack:
                return root
            continue
        key, i = _string(data, i)
        if kind == _BLOCK:
            block = Block()
            stack[-1].add(key, block)
            stack.append(block)
        elif kind == _STRING:
            value, i = _string(data, i)
            stack[-1].add(key, value)
        elif kind == _WIDE:
            end = i
            while end + 1 < len(data) and data[end:end + 2] != b"\0\0":
                end += 2
            if end + 1 >= len(data):
                raise FormatError("a wide string does not end")
            stack[-1].add(key, data[i:end].decode("utf-16-le", "replace"))
            i = end + 2
        elif kind in _NUMBERS:
            form = _NUMBERS[kind]
            size = struct.calcsize(form)
            if i + size > len(data):
                raise FormatError("the file ends inside a number")
            stack[-1].add(key, struct.unpack_from(form, data, i)[0])
            i += size
        else:
            raise FormatError("an entry of unknown type 0x%02x at byte %d" % (kind, i - 1))


def _string(data: bytes, start: int) -> Tuple[str, int]:
    end = data.find(b"\0", start)
    if end < 0:
        raise FormatError("a string does not end")
    return data[start:end].decode("utf-8", "replace"), end + 1

