"""JSON, as Heroic writes its files (UTF-8), read with Python's json.

json reads a nested array or object by calling itself, a level a call, and
stops a thousand levels down with a RecursionError (its own limit); no file
of a game launcher's is nested a tenth as deep. So a text nested deeper
than DEPTH is a FormatError before json reads it, as is one that is not
UTF-8 or not JSON.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any

DEPTH = 100

# Every byte but those that open and close strings, arrays and objects.
_NOT_STRUCTURE = bytes(byte for byte in range(256) if byte not in b'"[]{}')


class FormatError(ValueError):
    pass


def depth(data: bytes) -> int:
    """How deep the arrays and objects of a JSON text (UTF-8) are nested,
    up to DEPTH + 1: its brackets outside strings counted. (In UTF-8 no
    byte of another character is one of those ASCII ones.)"""
    # A string's escaped backslashes, then its escaped quotes, taken out,
    # its quotes alone tell where it begins and ends.
    plain = data.replace(b"\\\\", b"").replace(b'\\"', b"")
    outside = b"".join(plain.translate(None, _NOT_STRUCTURE).split(b'"')[::2])
    level = deepest = 0
    for byte in outside:
        if byte in b"[{":
            level += 1
            if level > deepest:
                deepest = level
                if deepest > DEPTH:
                    break
        else:
            level -= 1
    return deepest


def loads(data: bytes) -> Any:
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise FormatError("not UTF-8 text (%s)" % error) from None
    if depth(data) > DEPTH:
        raise FormatError("arrays or objects nested more than %d deep" % DEPTH)
    import json  # only where a game launcher left such files

    try:
        return json.loads(text)
    except ValueError as error:
        raise FormatError(str(error)) from None

