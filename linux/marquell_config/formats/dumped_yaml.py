"""YAML as PyYAML's dumpers write it in block style: Lutris' game files
(safe_dump with default_flow_style=False) and Bottles' bottle.yml (libyaml's
safe dumper, indent 4).

That is block mappings and sequences (a sequence under a key may stand at
the key's own indentation, and "? " marks a key that a line cannot hold),
plain, single-quoted and double-quoted scalars folded over several lines
(double-quoted ones with every escape: \\uXXXX for what is not printable
ASCII), the empty collections {} and [], anchors and aliases of shared
collections, and the comments of a hand edit. Plain scalars resolve as
PyYAML's safe loader resolves what its dumper writes: null, true and false,
decimal integers, floats. What those dumpers never write (flow collections
with content, block scalars, tags, several documents) is a FormatError: a
file in such a form is not one of theirs.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, List, Optional, Tuple


class FormatError(ValueError):
    pass


_ESCAPES = {
    "0": "\0", "a": "\a", "b": "\b", "t": "\t", "\t": "\t", "n": "\n", "v": "\v", "f": "\f", "r": "\r",
    "e": "\x1b", " ": " ", '"': '"', "/": "/", "\\": "\\", "N": "\x85", "_": "\xa0", "L": "\u2028", "P": "\u2029",
}
_HEX_DIGITS = {"x": 2, "u": 4, "U": 8}
_NULL = ("", "~", "null", "Null", "NULL")
_BOOLEANS = {variant: value for words, value in ((("true", "yes", "on"), True), (("false", "no", "off"), False))
             for word in words for variant in (word, word.capitalize(), word.upper())}
_NOT_WRITTEN = ("!", "|", ">", "%", "@", "`")  # tags, block scalars, directives, reserved
# Collections are read by the reader calling itself, three calls a level:
# deeper than this, which no file of a game launcher's comes near, is a
# FormatError (Python's own limit, a thousand calls, would stop it with a
# RecursionError).
DEPTH = 100


def _split_lines(text: str) -> List[Tuple[str, str]]:
    """(line, its line break as a scalar keeps it) pairs: CR LF, CR, LF and
    NEL as LF, LS and PS as themselves; "" after the last line."""
    lines = []
    start = i = 0
    while i < len(text):
        c = text[i]
        if c in "\r\n\x85\u2028\u2029":
            lines.append((text[start:i], c if c in "\u2028\u2029" else "\n"))
            i += 2 if text.startswith("\r\n", i) else 1
            start = i
        else:
            i += 1
    lines.append((text[start:], ""))
    return lines


def _digits(text: str) -> bool:
    return text.isascii() and text.isdigit()


def resolve(text: str) -> Any:
    """A plain scalar's value."""
    if text in _NULL:
        return None
    if text in _BOOLEANS:
        return _BOOLEANS[text]
    unsigned = text[1:] if text[:1] in ("+", "-") else text
    if _digits(unsigned) and (unsigned == "0" or unsigned[0] != "0"):
        return int(text)
    if unsigned in (".inf", ".Inf", ".INF"):
        return float("-inf") if text.startswith("-") else float("inf")
    if text in (".nan", ".NaN", ".NAN"):
        return float("nan")
    mantissa, e, power = unsigned.replace("E", "e").partition("e")
    whole, dot, fraction = mantissa.partition(".")
    if dot and _digits(whole) and (not fraction or _digits(fraction)) and (
            not e or power[:1] in ("+", "-") and _digits(power[1:])):
        return float(text)
    return text


def _folded(breaks: List[str]) -> str:
    """What the line breaks between two lines of a scalar's text read as:
    one alone as a space (LS and PS as themselves), the first of several
    as nothing."""
    first, rest = breaks[0], breaks[1:]
    if first != "\n":
        return first + "".join(rest)
    return "".join(rest) if rest else " "


class _Reader:
    """Reads one document; every node read leaves the place at the end of
    its last line."""

    def __init__(self, text: str) -> None:
        self.lines = _split_lines(text[1:] if text.startswith("\ufeff") else text)
        self.row = -1
        self.col = 0
        self.anchors: Dict[str, Any] = {}
        self.depth = 0  # of the collections being read

    # --- Places -----------------------------------------------------------

    def rest(self) -> str:
        return self.lines[self.row][0][self.col :]

    def skip_spaces(self) -> None:
        line = self.lines[self.row][0]
        while self.col < len(line) and line[self.col] in " \t":
            self.col += 1

    def at_end_of_line(self) -> bool:
        rest = self.rest().lstrip(" \t")
        return not rest or rest.startswith("#")

    def end_of_line(self) -> None:
        if not self.at_end_of_line():
            raise FormatError("more on a line than one node")

    def peek(self) -> Optional[Tuple[int, int]]:
        """Where the text of the next line that has any begins (past blank
        lines and comments), or None at the end of the document."""
        for row in range(self.row + 1, len(self.lines)):
            line = self.lines[row][0]
            if line == "---" or line.startswith("--- "):
                raise FormatError("several documents")
            if line == "..." or line.startswith("... "):
                if line[4:].strip(" \t") and not line[4:].lstrip(" \t").startswith("#"):
                    raise FormatError("text after the document's end")
                self.lines = self.lines[:row]
                return None
            text = line.lstrip(" ")
            if text.strip(" \t") and not text.startswith("#"):
                return row, len(line) - len(text)
        return None

    def move(self, place: Tuple[int, int]) -> None:
        self.row, self.col = place

    def entry_at(self, place: Tuple[int, int]) -> bool:
        text = self.lines[place[0]][0][place[1] :]
        return text.startswith("-") and text[1:2] in ("", " ", "\t")

    def key_marker(self) -> bool:
        return self.rest().startswith("?") and self.rest()[1:2] in ("", " ", "\t")

    # --- Nodes ------------------------------------------------------------

    def node(self, parent: int, collections: bool = True) -> Any:
        """The node that begins here, inside a collection at column parent;
        collections, whether a block collection may begin on this line."""
        self.depth += 1
        if self.depth > DEPTH:
            raise FormatError("collections nested more than %d deep" % DEPTH)
        try:
            return self._node(parent, collections)
        finally:
            self.depth -= 1

    def _node(self, parent: int, collections: bool) -> Any:
        anchor = None
        if self.rest().startswith("&"):
            anchor = self.rest()[1:].split(" ", 1)[0]
            self.col += 1 + len(anchor)
            self.skip_spaces()
            if self.at_end_of_line():
                below = self.peek()
                if below is None or below[1] < parent or below[1] == parent and not self.entry_at(below):
                    raise FormatError("an anchor without its node")
                self.move(below)
                collections = True
        rest = self.rest()
        if rest.startswith("*"):
            name = rest[1:].split(" ", 1)[0]
            if name not in self.anchors:
                raise FormatError("an alias of no anchor")
            self.col += 1 + len(name)
            return self.anchors[name]
        if rest.startswith(_NOT_WRITTEN) or rest[:1] in ("[", "{") and rest[:2] not in ("[]", "{}"):
            raise FormatError("a form that PyYAML's block dumpers do not write")
        value: Any
        if rest[:2] in ("[]", "{}"):
            value = [] if rest[0] == "[" else {}
            self.col += 2
        elif self.entry_at((self.row, self.col)) or self.key_marker() or self._simple_key():
            if not collections:
                raise FormatError("a collection on the line of its key")
            value = [] if self.entry_at((self.row, self.col)) else {}
            if anchor is not None:
                self.anchors[anchor] = value  # before its nodes, which may not name it
            if isinstance(value, list):
                self.sequence(value)
            else:
                self.mapping(value)
        else:
            text, plain = self.scalar(parent, key=False)
            value = resolve(text) if plain else text
        if anchor is not None:
            self.anchors[anchor] = value
        return value

    def _simple_key(self) -> bool:
        """Whether a mapping's first key begins here: a scalar, then ":"."""
        place = (self.row, self.col)
        self.scalar(-1, key=True)
        after = self.rest().lstrip(" \t")
        found = self.row == place[0] and after.startswith(":") and after[1:2] in ("", " ", "\t")
        self.move(place)
        return found

    def value_below(self, column: int, key_value: bool) -> Any:
        """The node after a key's ":" or an entry's "-" at column: on the
        same line, else on the lines below, more indented (or, for a key's
        sequence, at the same column); else None."""
        if not self.at_end_of_line():
            return self.node(column, collections=not key_value)
        below = self.peek()
        if below is not None and (below[1] > column or key_value and below[1] == column and self.entry_at(below)):
            self.move(below)
            return self.node(column)
        return None

    def after(self, column: int) -> Optional[Tuple[int, int]]:
        """Where the collection at column goes on, past the node just read;
        None where it ends."""
        self.end_of_line()
        below = self.peek()
        if below is None or below[1] < column:
            return None
        if below[1] > column:
            raise FormatError("a line indented more than its collection")
        return below

    def sequence(self, items: List[Any]) -> None:
        column = self.col
        while True:
            self.col += 1
            self.skip_spaces()
            items.append(self.value_below(column, key_value=False))
            below = self.after(column)
            if below is None or not self.entry_at(below):
                return  # (the mapping around an indentless sequence goes on)
            self.move(below)

    def mapping(self, pairs: Dict[Any, Any]) -> None:
        column = self.col
        while True:
            complex_key = self.key_marker()
            if complex_key:
                self.col += 1
                self.skip_spaces()
                key = self.value_below(column, key_value=False)
                self.end_of_line()
                below = self.peek()
                if below is None or below[1] != column or not self.lines[below[0]][0][column:].startswith(":"):
                    raise FormatError("a ? key without its value")
                self.move(below)
            else:
                text, plain = self.scalar(column, key=True)
                key = resolve(text) if plain else text
                self.skip_spaces()
                if not self.rest().startswith(":"):
                    raise FormatError("a mapping key without its :")
            if isinstance(key, (dict, list)):
                raise FormatError("a collection as a key")
            self.col += 1
            self.skip_spaces()
            # A "? " key's value is written as an entry's is.
            pairs[key] = self.value_below(column, key_value=not complex_key)
            below = self.after(column)
            if below is None:
                return
            if self.entry_at(below):
                raise FormatError("a sequence entry among a mapping's keys")
            self.move(below)

    # --- Scalars ----------------------------------------------------------

    def scalar(self, parent: int, key: bool) -> Tuple[str, bool]:
        """The scalar that begins here, and whether it is plain. A key's
        plain scalar ends with its line; a value's may go on below, on lines
        more indented than parent."""
        quote = self.rest()[:1]
        if quote in ("'", '"'):
            return self.quoted(quote == '"'), False
        return self.plain(parent, key), True

    def plain(self, parent: int, key: bool) -> str:
        chunks: List[str] = []
        while True:
            line = self.lines[self.row][0]
            end = self.col
            while end < len(line) and not (
                    line[end] == "#" and line[end - 1] in " \t"
                    or line[end] == ":" and line[end + 1 : end + 2] in ("", " ", "\t")):
                end += 1
            text = line[self.col : end].rstrip(" \t")
            if not text:
                raise FormatError("an empty plain scalar")
            chunks.append(text)
            self.col += len(text)
            if key or end < len(line):
                if not key and line[end] == ":":
                    raise FormatError("a plain scalar with ': ' in it")
                return "".join(chunks)
            # It goes on where the next line with text is indented more,
            # as long as that is not a comment.
            row, breaks = self.row + 1, [self.lines[self.row][1]]
            while row < len(self.lines) and not self.lines[row][0].strip(" "):
                breaks.append(self.lines[row][1])
                row += 1
            if row == len(self.lines):
                return "".join(chunks)
            following = self.lines[row][0]
            text_begins = len(following) - len(following.lstrip(" "))
            if text_begins <= parent or following[text_begins:].startswith("#") or \
                    following.startswith(("---", "...")) and following[3:4] in ("", " ", "\t"):
                return "".join(chunks)
            chunks.append(_folded(breaks))
            self.move((row, text_begins))

    def quoted(self, double: bool) -> str:
        quote = '"' if double else "'"
        chunks: List[str] = []
        self.col += 1
        while True:
            line = self.lines[self.row][0]
            i = self.col
            spaces = ""  # white space, kept only where text follows on its line
            while i < len(line):
                c = line[i]
                if c in " \t":
                    spaces += c
                    i += 1
                    continue
                chunks.append(spaces)
                spaces = ""
                if c == quote and not (not double and line[i + 1 : i + 2] == "'"):
                    self.col = i + 1
                    return "".join(chunks)
                if c == "'" and not double:
                    chunks.append("'")
                    i += 2
                elif c == "\\" and double:
                    if i + 1 == len(line):
                        break  # an escaped line break
                    i = self._escape(line, i + 1, chunks)
                else:
                    chunks.append(c)
                    i += 1
            else:
                chunks.append(_folded(self._next_line()))
                continue
            chunks.extend(self._next_line()[1:])

    def _next_line(self) -> List[str]:
        """Moves to the text of the quoted scalar's next line that has any;
        the line breaks passed on the way, this line's first."""
        breaks = [self.lines[self.row][1]]
        self.row += 1
        while self.row < len(self.lines) and not self.lines[self.row][0].strip(" \t"):
            breaks.append(self.lines[self.row][1])
            self.row += 1
        if self.row == len(self.lines) or not breaks[-1]:
            raise FormatError("a quoted scalar does not end")
        line = self.lines[self.row][0]
        self.col = len(line) - len(line.lstrip(" \t"))
        return breaks

    @staticmethod
    def _escape(line: str, i: int, chunks: List[str]) -> int:
        """Reads the escape whose letter is at i; the index after it."""
        c = line[i]
        if c in _ESCAPES:
            chunks.append(_ESCAPES[c])
            return i + 1
        width = _HEX_DIGITS.get(c)
        digits = line[i + 1 : i + 1 + width] if width else ""
        if not width or len(digits) != width or any(d not in "0123456789abcdefABCDEF" for d in digits):
            raise FormatError("a bad escape")
        chunks.append(chr(int(digits, 16)))
        return i + 1 + width

    # --- The document -----------------------------------------------------

    def document(self) -> Any:
        first = self.peek()
        if first is None:
            return None
        self.move(first)
        if self.rest().startswith("%"):
            raise FormatError("a directive")
        value = self.node(-1)
        self.end_of_line()
        if self.peek() is not None:
            raise FormatError("more than one node at the top")
        return value


def loads(text: str) -> Any:
    reader = _Reader(text)
    # A document may begin with a "---" line of its own.
    for row, (line, _) in enumerate(reader.lines):
        if line.strip(" \t") and not line.lstrip(" \t").startswith("#"):
            if line.rstrip(" \t") == "---":
                reader.lines[row] = ("", "\n")
            break
    return reader.document()


def read(data: bytes) -> Any:
    """The document of a file's content, which must be UTF-8 text."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as error:
        raise FormatError("not UTF-8 text (%s)" % error) from None
    return loads(text)
