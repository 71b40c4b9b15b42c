"""The Desktop Entry format (as freedesktop.org defines it, and as GLib
and desktop-file-validate read it): its values as the file must hold them,
and the one group of a file read back.

A value is escaped twice over in an Exec key: first each argument is quoted
as the Exec rules say, then the whole line is escaped as every string value
is, and a reader undoes the second before the first."""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Sequence, Tuple

GROUP = "Desktop Entry"

# Characters that the Exec rules reserve: an argument holding any of them
# must be quoted.
_RESERVED = frozenset(" \t\n\"'\\><~|&;$*?#()`")
# Characters that must be escaped with a backslash inside the quotes.
_ESCAPED_IN_QUOTES = frozenset("\"`$\\")
_STRING_ESCAPES = {"\\": "\\\\", "\n": "\\n", "\t": "\\t", "\r": "\\r"}
_UNESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\", ";": ";"}


def string(text: str) -> str:
    """text as a string value: backslash, newline, tab and carriage return
    escaped, and a leading space, which a reader would strip, as \\s."""
    escaped = "".join(_STRING_ESCAPES.get(character, character) for character in text)
    if escaped.startswith(" "):
        escaped = "\\s" + escaped[1:]
    return escaped


def string_list(items: Sequence[str]) -> str:
    """items as a list value: each a string with its semicolons escaped,
    each ended by a semicolon."""
    return "".join(string(item).replace(";", "\\;") + ";" for item in items)


def exec_argument(word: str) -> str:
    """One argument of an Exec command line: a percent sign doubled (one
    alone begins a field code), and the whole quoted when it holds a
    reserved character, with ", `, $ and backslash escaped inside."""
    word = word.replace("%", "%%")
    if word and not _RESERVED.intersection(word):
        return word
    return '"%s"' % "".join("\\" + character if character in _ESCAPED_IN_QUOTES else character
                            for character in word)


def exec_line(command: Sequence[str]) -> str:
    """The value of an Exec key that runs command, as the file holds it."""
    return string(" ".join(exec_argument(word) for word in command))


def text(keys: Sequence[Tuple[str, str]]) -> str:
    """A desktop entry of one group holding keys, (key, value as the file
    holds it) pairs, in that order."""
    return "[%s]\n%s" % (GROUP, "".join("%s=%s\n" % pair for pair in keys))


def read(content: str) -> Dict[str, str]:
    """The keys of the Desktop Entry group in content, with their values as
    the file holds them."""
    keys: Dict[str, str] = {}
    group = None
    for line in content.split("\n"):
        if not line.strip() or line.startswith("#"):
            continue
        if line.startswith("["):
            group = line[1:line.index("]")] if "]" in line else None
            continue
        key, equals, value = line.partition("=")
        if group == GROUP and equals:
            keys.setdefault(key.strip(), value.lstrip(" "))
    return keys


def unescape_list(value: str) -> List[str]:
    """A list value as the file holds it: its items, their escapes
    undone."""
    items = [""]
    characters = iter(value)
    for character in characters:
        if character == "\\":
            following = next(characters, "")
            items[-1] += _UNESCAPES.get(following, "\\" + following)
        elif character == ";":
            items.append("")
        else:
            items[-1] += character
    if items[-1] == "":
        items.pop()
    return items
