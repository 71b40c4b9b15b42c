"""YAML as the Python launchers write it: Lutris' game files and Bottles'
bottle.yml, both written by PyYAML's (safe_)dump in block style.

That means block mappings and sequences (a sequence under a key may stand at
the key's own indentation), flow collections (PyYAML writes {} and []),
plain, single-quoted and double-quoted scalars folded over several lines,
double-quoted escapes (\\uXXXX for what is not printable ASCII), literal and
folded block scalars, anchors and aliases, tags, and comments. Plain scalars
resolve as PyYAML's safe loader resolves them (YAML 1.1: yes/no/on/off are
booleans, ~ and null are None, numbers are numbers). One document a file.
"""

from __future__ import annotations

import re
from typing import Any, Dict, List, Optional, Tuple


class FormatError(ValueError):
    pass


_NULL = re.compile(r"^(?:~|null|Null|NULL|)$")
_BOOL_TRUE = re.compile(r"^(?:yes|Yes|YES|true|True|TRUE|on|On|ON)$")
_BOOL_FALSE = re.compile(r"^(?:no|No|NO|false|False|FALSE|off|Off|OFF)$")
_INT = re.compile(
    r"^(?:[-+]?0b[0-1_]+|[-+]?0[0-7_]+|[-+]?(?:0|[1-9][0-9_]*)|[-+]?0x[0-9a-fA-F_]+|[-+]?[1-9][0-9_]*(?::[0-5]?[0-9])+)$"
)
_FLOAT = re.compile(
    r"^(?:[-+]?(?:[0-9][0-9_]*)\.[0-9_]*(?:[eE][-+][0-9]+)?|\.[0-9][0-9_]*(?:[eE][-+][0-9]+)?"
    r"|[-+]?[0-9][0-9_]*(?::[0-5]?[0-9])+\.[0-9_]*|[-+]?\.(?:inf|Inf|INF)|\.(?:nan|NaN|NAN))$"
)

_DOUBLE_ESCAPES = {
    "0": "\0", "a": "\a", "b": "\b", "t": "\t", "\t": "\t", "n": "\n", "v": "\v", "f": "\f", "r": "\r",
    "e": "\x1b", " ": " ", '"': '"', "/": "/", "\\": "\\", "N": "\x85", "_": "\xa0", "L": "\u2028", "P": "\u2029",
}
_HEX_LENGTHS = {"x": 2, "u": 4, "U": 8}
_BREAK = re.compile("(\r\n|[\r\n\x85\u2028\u2029])")


def _resolve(text: str) -> Any:
    """A plain scalar's value, as PyYAML's safe loader resolves it."""
    if _NULL.match(text):
        return None
    if _BOOL_TRUE.match(text):
        return True
    if _BOOL_FALSE.match(text):
        return False
    if _INT.match(text):
        return _to_int(text)
    if _FLOAT.match(text):
        return _to_float(text)
    return text


def _to_int(text: str) -> int:
    value = text.replace("_", "")
    sign = -1 if value.startswith("-") else 1
    value = value.lstrip("+-")
    if value.startswith("0b"):
        return sign * int(value[2:], 2)
    if value.startswith("0x"):
        return sign * int(value[2:], 16)
    if value != "0" and value.startswith("0"):
        return sign * int(value, 8)
    if ":" in value:
        total = 0
        for part in value.split(":"):
            total = total * 60 + int(part)
        return sign * total
    return sign * int(value)


def _to_float(text: str) -> float:
    value = text.replace("_", "").lower()
    if value.endswith(".inf"):
        return float("-inf") if value.startswith("-") else float("inf")
    if value.endswith(".nan"):
        return float("nan")
    if ":" in value:
        sign = -1.0 if value.startswith("-") else 1.0
        total = 0.0
        for part in value.lstrip("+-").split(":"):
            total = total * 60 + float(part)
        return sign * total
    return float(value)


def _fold(contents: List[str], breaks: List[str], escaped: List[bool], empty: List[bool]) -> str:
    """A multi-line flow scalar from its lines' contents (white space around
    the breaks already dropped): a line break folds into a space, or into
    the breaks of the empty lines after it; a break that is not a plain one
    (LS, PS) stays; an escaped break (double quotes) joins with nothing."""
    out = [contents[0]]
    last = len(contents) - 1
    i = 0
    while i < last:
        j = i + 1
        extra = []
        while j < last and empty[j]:
            extra.append(breaks[j])
            j += 1
        if escaped[i]:
            joiner = "".join(extra)
        elif breaks[i] != "\n":
            joiner = breaks[i] + "".join(extra)
        else:
            joiner = "".join(extra) if extra else " "
        out.append(joiner + contents[j])
        i = j
    return "".join(out)


class _Parser:
    def __init__(self, text: str) -> None:
        text = text.lstrip("\ufeff")
        # PyYAML reads NEL, LS and PS as line breaks too; a break other
        # than a plain one survives the folding of a scalar.
        pieces = _BREAK.split(text)
        self.lines: List[str] = pieces[0::2]
        self.breaks: List[str] = ["\n" if b in ("\r\n", "\r", "\n", "\x85") else b for b in pieces[1::2]] + ["\n"]
        self.row = 0
        self.anchors: Dict[str, Any] = {}

    # --- Lines ---------------------------------------------------------

    @staticmethod
    def _indent(line: str) -> int:
        return len(line) - len(line.lstrip(" "))

    def _significant(self) -> Optional[int]:
        """The row of the next line that holds a node, skipping blank lines,
        comments and document markers; None at the end."""
        while self.row < len(self.lines):
            stripped = self.lines[self.row].strip(" \t")
            if stripped == "" or stripped.startswith("#") or (
                self._indent(self.lines[self.row]) == 0 and stripped in ("---", "...")
            ):
                self.row += 1
                continue
            if self._indent(self.lines[self.row]) == 0 and self.lines[self.row].startswith("--- "):
                self.lines[self.row] = "    " + self.lines[self.row][4:]
            return self.row
        return None

    # --- Blocks --------------------------------------------------------

    def document(self) -> Any:
        row = self._significant()
        if row is None:
            return None
        value = self.node(self._indent(self.lines[row]))
        if self._significant() is not None:
            raise FormatError("more than one node at line %d" % (self.row + 1))
        return value

    def node(self, indent: int) -> Any:
        """The block node that starts at the next significant line, which
        stands at indent."""
        row = self._significant()
        assert row is not None
        content = self.lines[row][indent:]
        if content == "-" or content.startswith("- "):
            return self.sequence(indent)
        if content == "?" or content.startswith("? ") or self._mapping_key(content) is not None:
            return self.mapping(indent)
        self.row += 1
        return self.inline(content, indent - 1, row)

    def sequence(self, indent: int) -> List[Any]:
        items: List[Any] = []
        while True:
            row = self._significant()
            if row is None:
                break
            line = self.lines[row]
            content = line[indent:]
            if self._indent(line) != indent or not (content == "-" or content.startswith("- ")):
                break
            rest = content[1:].lstrip(" ")
            if rest == "" or rest.startswith("#"):
                self.row += 1
                items.append(self.nested(indent, allow_indentless=False))
            else:
                # The item's own content starts further right: read it as a
                # line of its own at that indentation.
                column = len(line) - len(rest)
                self.lines[row] = " " * column + rest
                items.append(self.item(column, indent))
        return items

    def item(self, column: int, parent: int) -> Any:
        """A sequence item whose content begins at column."""
        row = self.row
        content = self.lines[row][column:]
        if content in ("-", "?") or content.startswith("- ") or content.startswith("? ") or self._mapping_key(content) is not None:
            return self.node(column)
        self.row += 1
        return self.inline(content, parent, row)

    def mapping(self, indent: int) -> Dict[Any, Any]:
        result: Dict[Any, Any] = {}
        while True:
            row = self._significant()
            if row is None:
                break
            line = self.lines[row]
            if self._indent(line) != indent:
                if self._indent(line) > indent:
                    raise FormatError("unexpected indentation at line %d" % (row + 1))
                break
            content = line[indent:]
            if content.startswith("? ") or content == "?":
                key, value = self.complex_entry(indent)
                result[key] = value
                continue
            found = self._mapping_key(content)
            if found is None:
                break
            key, after = found
            self.row += 1
            rest = content[after:].lstrip(" ")
            result[key] = self.value(rest, indent, row)
        return result

    def complex_entry(self, indent: int) -> Tuple[Any, Any]:
        """An entry written as "? key" and ": value" (PyYAML writes long
        keys so)."""
        row = self.row
        key = self.indicated(indent)
        value = None
        row2 = self._significant()
        if row2 is not None and self._indent(self.lines[row2]) == indent and (
            self.lines[row2][indent:] == ":" or self.lines[row2][indent:].startswith(": ")
        ):
            value = self.indicated(indent)
        if isinstance(key, (list, dict)):
            raise FormatError("a collection as a key at line %d" % (row + 1))
        return key, value

    def indicated(self, indent: int) -> Any:
        """The node after a "? " or ": " indicator at indent: on the same
        line (a scalar, or a collection that goes on below), or below."""
        row = self.row
        line = self.lines[row]
        rest = line[indent + 1 :].lstrip(" ")
        if rest == "" or rest.startswith("#"):
            self.row += 1
            return self.nested(indent, allow_indentless=True)
        column = len(line) - len(rest)
        self.lines[row] = " " * column + rest
        return self.item(column, indent)

    def value(self, rest: str, indent: int, row: int) -> Any:
        """A mapping value whose text on the key's line is rest."""
        anchor, _, bare = self._anchor_and_tag(rest)
        if bare == "" or bare.startswith("#"):
            value = self.nested(indent, allow_indentless=True)
        else:
            value = self.inline(rest, indent, row)
        if anchor is not None:
            self.anchors[anchor] = value
        return value

    def nested(self, indent: int, allow_indentless: bool) -> Any:
        """The node on the lines below a key or a dash: more indented, or,
        under a key, a sequence at the key's own indentation."""
        row = self._significant()
        if row is None:
            return None
        line = self.lines[row]
        deeper = self._indent(line)
        if deeper > indent:
            return self.node(deeper)
        content = line[indent:]
        if allow_indentless and deeper == indent and (content == "-" or content.startswith("- ")):
            return self.sequence(indent)
        return None

    # --- Properties and keys ------------------------------------------

    @staticmethod
    def _anchor_and_tag(rest: str) -> Tuple[Optional[str], Optional[str], str]:
        anchor = tag = None
        while rest.startswith("&") or rest.startswith("!"):
            word, _, rest = rest.partition(" ")
            if word.startswith("&"):
                anchor = word[1:]
            else:
                tag = word
            rest = rest.lstrip(" ")
        return anchor, tag, rest

    def _mapping_key(self, content: str) -> Optional[Tuple[Any, int]]:
        """When content is "key: ..." (or "key:"), the key and the index
        after the colon; else None."""
        if not content or content[0] in "#-[]{}|>%@`" and not (content[0] == "-" and content[1:2] not in ("", " ")):
            return None
        if content[0] in "\"'":
            try:
                key, end = _quoted_on_line(content, 0)
            except FormatError:
                return None
            rest = content[end:].lstrip(" ")
            if rest == ":" or rest.startswith(": "):
                return key, len(content) - len(rest) + 1
            return None
        if content.startswith("*"):
            name, _, rest = content[1:].partition(" ")
            if name.endswith(":"):
                return self.anchors.get(name[:-1]), len(name) + 1
            return None
        match = re.search(r":(?: |$)", content)
        if match is None:
            return None
        key_text = content[: match.start()]
        if " #" in key_text:
            return None
        return _resolve(key_text.strip(" \t")), match.end() - (1 if match.group(0) == ": " else 0)

    # --- Scalars and flow collections on a line -------------------------

    def inline(self, text: str, parent: int, row: int) -> Any:
        """A node that begins in text (the rest of line row) and may go on
        over the lines below, which must be more indented than parent."""
        anchor, tag, text = self._anchor_and_tag(text)
        if text == "" or text.startswith("#"):
            # Only properties on this line: the node is on the lines below.
            value = self.nested(parent, allow_indentless=False)
        elif text.startswith("*"):
            name = text[1:].split(" ")[0]
            if name not in self.anchors:
                raise FormatError("unknown alias *%s at line %d" % (name, row + 1))
            value = self.anchors[name]
        elif text.startswith(("|", ">")):
            value = self.block_scalar(text, parent)
        elif text.startswith(("[", "{")):
            value = self.flow(text, row)
        elif text[:1] == "'":
            value = self.single_quoted(text, row)
        elif text[:1] == '"':
            value = self.double_quoted(text, row)
        else:
            value = self.plain(text, parent, row, resolve=tag not in ("!!str", "!", "tag:yaml.org,2002:str"))
        if anchor is not None:
            self.anchors[anchor] = value
        return value

    def _continuation(self, parent: int) -> Optional[str]:
        """The next line of a multi-line scalar, when it is one ("" for an
        empty line), consuming it; None when the scalar ends here."""
        if self.row >= len(self.lines):
            return None
        line = self.lines[self.row]
        if line.strip(" \t") == "":
            # An empty line belongs to the scalar only if the scalar goes on
            # after it.
            ahead = self.row + 1
            while ahead < len(self.lines) and self.lines[ahead].strip(" \t") == "":
                ahead += 1
            if ahead >= len(self.lines) or self._indent(self.lines[ahead]) <= parent:
                return None
            self.row += 1
            return ""
        if self._indent(line) <= parent:
            return None
        self.row += 1
        return line

    def plain(self, text: str, parent: int, row: int, resolve: bool = True) -> Any:
        contents = [_strip_comment(text).strip(" \t")]
        breaks = [self.breaks[row]]
        if text != contents[0] and _strip_comment(text) != text:
            return _resolve(contents[0]) if resolve else contents[0]  # a comment ends the scalar
        while True:
            row = self.row
            line = self._continuation(parent)
            if line is None:
                break
            stripped = line.strip(" \t")
            if stripped.startswith("#"):
                self.row = row
                break
            if self._mapping_key(stripped) is not None and not stripped.startswith(("\"", "'")):
                raise FormatError("a mapping inside a plain scalar at line %d" % (row + 1))
            content = _strip_comment(stripped)
            contents.append(content.strip(" \t"))
            breaks.append(self.breaks[row])
            if content != stripped:
                break
        if len(contents) == 1:
            return _resolve(contents[0]) if resolve else contents[0]
        empty = [content == "" for content in contents]
        return _fold(contents, breaks, [False] * len(contents), empty)

    def _quoted_lines(self, text: str, row: int, closing: str) -> Tuple[List[str], List[str], str]:
        """The lines of a quoted scalar from its opening quote to its closing
        one, the break after each, and what follows the closing quote."""
        lines = [text[1:]]
        breaks = [self.breaks[row]]
        while True:
            end = _closing_quote(lines[-1], closing, first=len(lines) == 1)
            if end is not None:
                tail = lines[-1][end + 1 :]
                lines[-1] = lines[-1][:end]
                return lines, breaks, tail
            if self.row >= len(self.lines):
                raise FormatError("a quoted scalar from line %d does not end" % (row + 1))
            lines.append(self.lines[self.row])
            breaks.append(self.breaks[self.row])
            self.row += 1

    def single_quoted(self, text: str, row: int) -> str:
        lines, breaks, tail = self._quoted_lines(text, row, "'")
        _check_tail(tail, row)
        return _fold_quoted(lines, breaks, lambda part: part.replace("''", "'"), escapes=False)

    def double_quoted(self, text: str, row: int) -> str:
        lines, breaks, tail = self._quoted_lines(text, row, '"')
        _check_tail(tail, row)
        return _fold_quoted(lines, breaks, lambda part: _unescape_double(part, row), escapes=True)

    def block_scalar(self, header: str, parent: int) -> str:
        """A literal (|) or folded (>) block scalar below its header."""
        header = _strip_comment(header).strip(" \t")
        folded = header[0] == ">"
        chomp = "-" if "-" in header else "+" if "+" in header else ""
        digits = [c for c in header[1:] if c.isdigit()]
        indent = max(parent, 0) + int(digits[0]) if digits else None
        if indent is None:
            ahead = self.row
            while ahead < len(self.lines) and self.lines[ahead].strip(" ") == "":
                ahead += 1
            indent = self._indent(self.lines[ahead]) if ahead < len(self.lines) else parent + 1
            indent = max(indent, parent + 1)
        contents: List[str] = []  # None-free: "" is an empty line
        empty_after: List[int] = []  # empty lines after each content line
        leading = 0
        while self.row < len(self.lines):
            line = self.lines[self.row]
            if line.strip(" ") == "" and len(line) <= indent:
                if contents:
                    empty_after[-1] += 1
                else:
                    leading += 1
                self.row += 1
                continue
            if self._indent(line) < indent:
                break
            contents.append(line[indent:])
            empty_after.append(0)
            self.row += 1
        if not contents:
            return "\n" * leading if chomp == "+" else ""
        out = "\n" * leading
        for index, content in enumerate(contents):
            out += content
            if index == len(contents) - 1:
                break
            breaks = empty_after[index]
            following = contents[index + 1]
            if folded and content[:1] not in (" ", "\t", "") and following[:1] not in (" ", "\t", ""):
                out += " " if breaks == 0 else "\n" * breaks
            else:
                out += "\n" * (breaks + 1)
        if chomp != "-":
            out += "\n"
        if chomp == "+":
            out += "\n" * empty_after[-1]
        return out

    def flow(self, text: str, row: int) -> Any:
        buffer = text
        while _flow_open(buffer):
            if self.row >= len(self.lines):
                raise FormatError("a flow collection from line %d does not end" % (row + 1))
            buffer += " " + self.lines[self.row].strip(" \t")
            self.row += 1
        value, end = _FlowParser(buffer, self.anchors).node(0)
        _check_tail(buffer[end:], row)
        return value


def _strip_comment(text: str) -> str:
    index = text.find(" #")
    return text if index < 0 else text[:index]


def _check_tail(tail: str, row: int) -> None:
    tail = tail.strip(" \t")
    if tail and not tail.startswith("#"):
        raise FormatError("unexpected text after a scalar at line %d" % (row + 1))


def _closing_quote(line: str, quote: str, first: bool) -> Optional[int]:
    i = 0
    while i < len(line):
        c = line[i]
        if quote == "'" and c == "'":
            if line[i + 1 : i + 2] == "'":
                i += 2
                continue
            return i
        if quote == '"':
            if c == "\\":
                i += 2
                continue
            if c == '"':
                return i
        i += 1
    return None


def _quoted_on_line(content: str, start: int) -> Tuple[str, int]:
    quote = content[start]
    end = _closing_quote(content[start + 1 :], quote, True)
    if end is None:
        raise FormatError("a quoted key does not end on its line")
    inner = content[start + 1 : start + 1 + end]
    value = inner.replace("''", "'") if quote == "'" else _unescape_double(inner, 0)
    return value, start + end + 2


def _ends_in_escape(line: str) -> bool:
    backslashes = len(line) - len(line.rstrip("\\"))
    return backslashes % 2 == 1


def _trim_end(line: str) -> str:
    """A line without the white space before its line break; an escaped
    space stays."""
    trimmed = line.rstrip(" \t")
    if len(trimmed) < len(line) and _ends_in_escape(trimmed):
        trimmed = line[: len(trimmed) + 1]
    return trimmed


def _fold_quoted(lines: List[str], breaks: List[str], convert: Any, escapes: bool) -> str:
    """A quoted scalar's text from its lines: white space around each line
    break dropped (but an escaped one), then folded."""
    contents = []
    escaped = []
    empty = []
    last = len(lines) - 1
    for i, line in enumerate(lines):
        if i > 0:
            line = line.lstrip(" \t")
        ends_escaped = False
        if i < last:
            ends_escaped = escapes and _ends_in_escape(line)
            line = line[:-1] if ends_escaped else (_trim_end(line) if escapes else line.rstrip(" \t"))
        empty.append(line == "" and not ends_escaped)
        escaped.append(ends_escaped)
        contents.append(convert(line))
    return _fold(contents, breaks, escaped, empty)


def _unescape_double(text: str, row: int) -> str:
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        if i + 1 >= n:
            raise FormatError("a lone backslash at line %d" % (row + 1))
        e = text[i + 1]
        if e in _HEX_LENGTHS:
            length = _HEX_LENGTHS[e]
            digits = text[i + 2 : i + 2 + length]
            if len(digits) != length or not all(d in "0123456789abcdefABCDEF" for d in digits):
                raise FormatError("a bad \\%s escape at line %d" % (e, row + 1))
            out.append(chr(int(digits, 16)))
            i += 2 + length
        elif e in _DOUBLE_ESCAPES:
            out.append(_DOUBLE_ESCAPES[e])
            i += 2
        else:
            raise FormatError("an unknown escape \\%s at line %d" % (e, row + 1))
    return "".join(out)


def _flow_open(text: str) -> bool:
    depth = 0
    quote = None
    i = 0
    while i < len(text):
        c = text[i]
        if quote == '"':
            if c == "\\":
                i += 2
                continue
            if c == '"':
                quote = None
        elif quote == "'":
            if c == "'":
                quote = None
        elif c in "\"'":
            quote = c
        elif c in "[{":
            depth += 1
        elif c in "]}":
            depth -= 1
            if depth == 0:
                return False
        elif c == "#" and (i == 0 or text[i - 1] == " "):
            break
        i += 1
    return depth > 0


class _FlowParser:
    def __init__(self, text: str, anchors: Dict[str, Any]) -> None:
        self.text = text
        self.anchors = anchors

    def _skip(self, i: int) -> int:
        while i < len(self.text) and self.text[i] in " \t":
            i += 1
        return i

    def node(self, i: int) -> Tuple[Any, int]:
        i = self._skip(i)
        c = self.text[i : i + 1]
        if c == "[":
            items = []
            i = self._skip(i + 1)
            while self.text[i : i + 1] != "]":
                value, i = self.entry(i)
                items.append(value)
                i = self._skip(i)
                if self.text[i : i + 1] == ",":
                    i = self._skip(i + 1)
                elif self.text[i : i + 1] != "]":
                    raise FormatError("a bad flow sequence")
            return items, i + 1
        if c == "{":
            mapping: Dict[Any, Any] = {}
            i = self._skip(i + 1)
            while self.text[i : i + 1] != "}":
                key, i = self.scalar(i, ",:}")
                i = self._skip(i)
                value = None
                if self.text[i : i + 1] == ":":
                    value, i = self.node(i + 1)
                mapping[key] = value
                i = self._skip(i)
                if self.text[i : i + 1] == ",":
                    i = self._skip(i + 1)
                elif self.text[i : i + 1] != "}":
                    raise FormatError("a bad flow mapping")
            return mapping, i + 1
        return self.scalar(i, ",]}")

    def entry(self, i: int) -> Tuple[Any, int]:
        value, end = self.node(i)
        after = self._skip(end)
        if self.text[after : after + 1] == ":" and not isinstance(value, (list, dict)):
            inner, end = self.node(after + 1)
            return {value: inner}, end
        return value, end

    def scalar(self, i: int, stops: str) -> Tuple[Any, int]:
        i = self._skip(i)
        c = self.text[i : i + 1]
        if c in "[{":
            return self.node(i)
        if c == '"' or c == "'":
            end = _closing_quote(self.text[i + 1 :], c, True)
            if end is None:
                raise FormatError("a quoted scalar does not end")
            inner = self.text[i + 1 : i + 1 + end]
            value = inner.replace("''", "'") if c == "'" else _unescape_double(inner, 0)
            return value, i + end + 2
        if c == "*":
            j = i + 1
            while j < len(self.text) and self.text[j] not in " ,]}":
                j += 1
            return self.anchors.get(self.text[i + 1 : j]), j
        j = i
        while j < len(self.text):
            ch = self.text[j]
            if ch in stops and (ch != ":" or self.text[j + 1 : j + 2] in (" ", ",", "]", "}", "")):
                break
            if ch == ":" and self.text[j + 1 : j + 2] in (" ", ""):
                break
            j += 1
        return _resolve(self.text[i:j].strip(" \t")), j


def loads(text: str) -> Any:
    return _Parser(text).document()


def load(path: str) -> Any:
    with open(path, encoding="utf-8") as file:
        return loads(file.read())
