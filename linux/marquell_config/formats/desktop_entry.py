"""The Desktop Entry format (as freedesktop.org defines it, and as GLib
and desktop-file-validate read it): its values as the file must hold them,
and a file's groups and values read back.

A file is lines: blank ones, comments (#), group headers ([Desktop Entry])
and key=value pairs, a key perhaps with a locale ([ja]). A string value
escapes backslash, newline, tab, carriage return and a leading space;
a list value ends each item with a semicolon, escaped within an item.

A value is escaped twice over in an Exec key: first each argument is quoted
as the Exec rules say, then the whole line is escaped as every string value
is, and a reader undoes the second before the first. Launchers take the
Exec line apart as GLib does, with the shell's quoting: besides the double
quotes that the rules prescribe, a backslash outside quotes and single
quotes are understood, which Wine's own entries rely on.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Sequence, Tuple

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


class FormatError(ValueError):
    pass


def groups(content: str) -> Dict[str, Dict[str, str]]:
    """Every group of the file, with its keys and their values as the file
    holds them (a key's first line counts, as in GLib)."""
    found: Dict[str, Dict[str, str]] = {}
    keys = None
    for line in content.split("\n"):
        line = line.rstrip("\r")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        if line.startswith("["):
            name = line[1:line.index("]")] if "]" in line else None
            keys = found.setdefault(name, {}) if name is not None else None
            continue
        key, equals, value = line.partition("=")
        if keys is not None and equals:
            keys.setdefault(key.strip(), value.lstrip(" "))
    return found


def read(content: str) -> Dict[str, str]:
    """The keys of the Desktop Entry group in content, with their values as
    the file holds them."""
    return groups(content).get(GROUP, {})


def unescape(value: str) -> str:
    """A string value as the file holds it, its escapes undone (a
    backslash before any other character stays, as it was written)."""
    out = []
    characters = iter(value)
    for character in characters:
        if character == "\\":
            following = next(characters, "")
            out.append(_UNESCAPES.get(following, "\\" + following) if following != ";" else "\\;")
        else:
            out.append(character)
    return "".join(out)


# Inside double quotes a backslash takes away the meaning of these alone.
_QUOTED_ESCAPES = frozenset('"`$\\\n')
_FIELD_CODES = frozenset("fFuUdDnNickvm")


def exec_arguments(value: str) -> List[str]:
    """The arguments of an Exec key's value (as the file holds it), taken
    apart as GLib does: the string's escapes undone, then words split at
    blanks outside quotes; double quotes (inside which a backslash escapes
    ", `, $ and itself), single quotes and a backslash outside quotes; a
    doubled percent sign is one, and a field code (%f, %U, ...), which the
    launcher would fill in, is left out. FormatError where a quote does
    not end."""
    return [word for word in _words(unescape(value)) if word is not None]


def _words(line: str) -> Iterator[Optional[str]]:
    word: Optional[List[str]] = None
    i, n = 0, len(line)
    while i < n:
        c = line[i]
        if c in " \t\n":
            if word is not None:
                yield _without_field_codes("".join(word))
                word = None
            i += 1
            continue
        word = word if word is not None else []
        if c == '"':
            end = i + 1
            while end < n and line[end] != '"':
                if line[end] == "\\" and end + 1 < n and line[end + 1] in _QUOTED_ESCAPES:
                    if line[end + 1] != "\n":
                        word.append(line[end + 1])
                    end += 2
                    continue
                word.append(line[end])
                end += 1
            if end >= n:
                raise FormatError("a double quote does not end")
            i = end + 1
        elif c == "'":
            end = line.find("'", i + 1)
            if end < 0:
                raise FormatError("a single quote does not end")
            word.append(line[i + 1:end])
            i = end + 1
        elif c == "\\":
            if i + 1 < n and line[i + 1] != "\n":
                word.append(line[i + 1])
            i += 2
        else:
            word.append(c)
            i += 1
    if word is not None:
        yield _without_field_codes("".join(word))


def _without_field_codes(word: str) -> Optional[str]:
    """A word with %% as %, and None for a field code alone."""
    if len(word) == 2 and word[0] == "%" and word[1] in _FIELD_CODES:
        return None
    out = []
    i = 0
    while i < len(word):
        if word[i] == "%" and i + 1 < len(word):
            if word[i + 1] == "%":
                out.append("%")
            elif word[i + 1] not in _FIELD_CODES:
                out.append(word[i:i + 2])
            i += 2
            continue
        out.append(word[i])
        i += 1
    return "".join(out)


def unescape_list(value: str) -> List[str]:
    """A list value as the file holds it: its items, their escapes
    undone."""
    items: List[str] = []
    item: List[str] = []
    characters = iter(value)
    for character in characters:
        if character == "\\":
            following = next(characters, "")
            item.append(_UNESCAPES.get(following, "\\" + following))
        elif character == ";":
            items.append("".join(item))
            item = []
        else:
            item.append(character)
    if item:
        items.append("".join(item))
    return items
