"""Texts as the player is shown them: what comes from outside (a game's
name, a folder's, a file's) may hold control characters, a terminal's
escapes among them (a window title set, the screen cleared), and line
breaks, which would start a line of their own in a plan that scripts read
line by line. So they are shown escaped, never raw: a line break as \\n, a
tab as \\t, a carriage return as \\r, any other control character (C0, DEL
and C1) as \\xHH, and the line and paragraph separators as \\u2028 and
\\u2029. And a window shows a name of thousands of characters cut, with an
ellipsis in its middle."""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Tuple

_NAMED = {"\n": "\\n", "\t": "\\t", "\r": "\\r"}


def _control(character: str) -> bool:
    code = ord(character)
    return code < 0x20 or 0x7F <= code <= 0x9F or code in (0x2028, 0x2029)


def escaped(text: str, kept: str = "") -> str:
    """text with its control characters escaped, but those in kept (the
    line breaks and tabs of a message's own)."""
    if text.isprintable():  # (most texts: nothing to look at one by one)
        return text
    out = []
    for character in text:
        if character in kept or not _control(character):
            out.append(character)
        elif character in _NAMED:
            out.append(_NAMED[character])
        elif ord(character) <= 0xFF:
            out.append("\\x%02x" % ord(character))
        else:
            out.append("\\u%04x" % ord(character))
    return "".join(out)


def width(text: str) -> int:
    """How many columns text takes: a wide (East Asian) character two."""
    import unicodedata  # only for a window's texts

    return sum(2 if unicodedata.east_asian_width(character) in "WF" else 1 for character in text)


def cut(text: str, columns: int) -> str:
    """text escaped, in at most columns: where longer, its beginning and its
    end with an ellipsis between them."""
    text = escaped(text)
    if len(text) <= columns // 2 or width(text) <= columns:
        return text
    room = columns - 1  # (the ellipsis)
    head, used = _fitting(text, room // 2)
    tail, _ = _fitting(text[::-1], room - used)
    return head + "…" + tail[::-1]


def _fitting(text: str, columns: int) -> Tuple[str, int]:
    """The longest beginning of text that fits in columns, and its width."""
    used = 0
    for index, character in enumerate(text):
        taken = width(character)
        if used + taken > columns:
            return text[:index], used
        used += taken
    return text, used
