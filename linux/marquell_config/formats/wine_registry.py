"""Wine's registry files.

Two formats: the files in which the wineserver saves a prefix's registry
(user.reg, system.reg: keys relative to their root, names and strings with
C-like escapes, non-ASCII as \\x escapes), and the .reg files that regedit
exports and imports (UTF-16 with a byte-order mark, full key names, strings
with only \\\\ and \\" escaped, other string types as hex). Names of keys and
values are compared as the registry compares them: ignoring case.
"""

from __future__ import annotations

import codecs  # loaded with the interpreter; its decoder, unlike bytes.decode's, imports no module


TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterable, Iterator, List, Optional, Set, Tuple, Union

    Data = Union[str, List[str], int, bytes]


REG_SZ = 1
REG_EXPAND_SZ = 2
REG_BINARY = 3
REG_DWORD = 4
REG_MULTI_SZ = 7
STRING_TYPES = (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ)


class FormatError(ValueError):
    """A registry file that is not in the format it claims."""


class Value:
    """A value: its name ("" for a key's default value), its type, and its
    data: str (SZ, EXPAND_SZ), list of str (MULTI_SZ), int (DWORD), else
    bytes."""

    __slots__ = ("name", "type", "data")

    def __init__(self, name: str, type: int, data: Data) -> None:  # noqa: A002 - the registry's word
        self.name = name
        self.type = type
        self.data = data

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Value) and (self.name, self.type, self.data) == (other.name, other.type, other.data)

    def __repr__(self) -> str:
        return "Value(%r, %r, %r)" % (self.name, self.type, self.data)


class Key:
    def __init__(self, name: str) -> None:
        self.name = name
        self.values: Dict[str, Value] = {}
        # The names of values whose data was left unread (parse_saved's
        # names_only).
        self.unread: List[str] = []

    def value(self, name: str) -> Optional[Value]:
        return self.values.get(name.casefold())

    def value_names(self) -> List[str]:
        return [value.name for value in self.values.values()] + self.unread

    def add(self, value: Value) -> None:
        self.values[value.name.casefold()] = value


class Registry:
    """The keys of one file, by name (ignoring case); arch is the prefix's
    architecture ("win32", "win64") where the file says it."""

    def __init__(self) -> None:
        self.keys: Dict[str, Key] = {}
        self.arch: Optional[str] = None

    def key(self, name: str) -> Optional[Key]:
        return self.keys.get(name.casefold())

    def add_key(self, name: str) -> Key:
        key = self.keys.get(name.casefold())
        if key is None:
            key = self.keys[name.casefold()] = Key(name)
        return key


# --- Strings --------------------------------------------------------------

_C_ESCAPES = {"a": "\a", "b": "\b", "e": "\x1b", "f": "\f", "n": "\n", "r": "\r", "t": "\t", "v": "\v"}
_HEX = "0123456789abcdefABCDEF"
_OCTAL = "01234567"


def _saved_string(text: str, start: int, end: str) -> Tuple[str, int]:
    """Reads an escaped string of the wineserver's format from start up to
    the unescaped character end; returns it and the index after end. The
    runs between escapes are taken whole (most strings have none), and a
    string whose every escape is a character's four hex digits (Japanese
    names) by Python's own decoder."""
    stop = text.find(end, start)
    if stop >= 0:
        string = text[start:stop]
        escapes = string.count("\\")
        if not escapes:
            return string, stop + 1
        # Read as \uXXXX; one of fewer digits stops the decoder, and is
        # read below.
        if escapes == string.count("\\x") and string.isascii():
            try:
                return codecs.unicode_escape_decode(string.replace("\\x", "\\u").encode("ascii"))[0], stop + 1
            except UnicodeDecodeError:
                pass
    out: List[str] = []
    i = start
    n = len(text)
    while True:
        stop = text.find(end, i)
        escape = text.find("\\", i, n if stop < 0 else stop)
        if escape < 0:
            if stop < 0:
                raise FormatError("a string does not end")
            out.append(text[i:stop])
            return "".join(out), stop + 1
        out.append(text[i:escape])
        i = escape + 1
        if i >= n:
            raise FormatError("a string does not end")
        c = text[i]
        if c == "x":
            j = i + 1
            while j < n and j < i + 5 and text[j] in _HEX:
                j += 1
            if j == i + 1:
                out.append("x")
                i += 1
            else:
                out.append(chr(int(text[i + 1 : j], 16)))
                i = j
        elif c in _OCTAL:
            j = i
            while j < n and j < i + 3 and text[j] in _OCTAL:
                j += 1
            out.append(chr(int(text[i:j], 8)))
            i = j
        else:
            out.append(_C_ESCAPES.get(c, c))
            i += 1


def _export_string(text: str, start: int) -> Tuple[str, int]:
    """Reads a string of regedit's format from start up to its closing
    quote; returns it and the index after the quote."""
    out: List[str] = []
    i = start
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            return "".join(out), i + 1
        if c == "\\" and i + 1 < n:
            c = text[i + 1]
            out.append({"n": "\n", "r": "\r", "0": "\0"}.get(c, c))
            i += 2
            continue
        out.append(c)
        i += 1
    raise FormatError("a string does not end")


# --- Values ---------------------------------------------------------------

def _typed(rest: str) -> Optional[Tuple[str, int, int]]:
    """For data written as str(N): or hex(N):, the kind, the type N and
    where the data proper begins."""
    for kind in ("str(", "hex("):
        if rest.startswith(kind):
            close = rest.find("):", 4)
            if close > 4 and all(c in _HEX for c in rest[4:close]):
                return kind[:3], int(rest[4:close], 16), close + 2
    return None


def _hex_bytes(text: str) -> bytes:
    digits = text.replace(",", "").replace(" ", "").replace("\t", "")
    try:
        return bytes.fromhex(digits)
    except ValueError:
        raise FormatError("bad hex data") from None


def _from_bytes(value_type: int, raw: bytes) -> Data:
    if value_type in STRING_TYPES:
        text = raw[: len(raw) // 2 * 2].decode("utf-16-le", errors="replace")
        return _from_text(value_type, text)
    if value_type == REG_DWORD and len(raw) == 4:
        return int.from_bytes(raw, "little")
    return raw


def _from_text(value_type: int, text: str) -> Data:
    """A string value's data, without the terminating NULs."""
    if value_type == REG_MULTI_SZ:
        items = text.split("\0")
        while items and items[-1] == "":
            items.pop()
        return items
    return text.split("\0", 1)[0]


def _data(text: str, start: int, exported: bool) -> Tuple[int, Data]:
    """The type and data of a value whose data begins at start."""
    rest = text[start:]
    if rest.startswith('"'):
        if exported:
            string, _ = _export_string(text, start + 1)
        else:
            string, _ = _saved_string(text, start + 1, '"')
        return REG_SZ, string
    if rest.startswith("dword:"):
        try:
            return REG_DWORD, int(rest[6:14], 16)
        except ValueError:
            raise FormatError("bad dword") from None
    if rest.startswith("hex:"):
        return REG_BINARY, _hex_bytes(rest[4:])
    typed = _typed(rest)
    if typed:
        kind, value_type, begins = typed
        body = rest[begins:]
        if kind == "str":
            if not body.startswith('"'):
                raise FormatError("bad typed string")
            string, _ = _saved_string(body, 1, '"')
            return value_type, _from_text(value_type, string)
        return value_type, _from_bytes(value_type, _hex_bytes(body))
    raise FormatError("unknown value data")


def _logical_lines(text: Union[str, List[str]]) -> Iterator[str]:
    """The file's lines (of its text, or lines already split), with hex
    data continued over several lines (a line ending in a backslash)
    joined into one."""
    pending = ""
    for line in text.splitlines() if isinstance(text, str) else text:
        if pending:
            line = pending + line.lstrip()
            pending = ""
        # Only hex data is continued: strings end in their closing quote.
        if line.endswith("\\") and not line.startswith("["):
            pending = line[:-1]
            continue
        yield line
    if pending:
        yield pending


def _value_line(line: str, exported: bool) -> Optional[Value]:
    if line.startswith("@="):
        name, after = "", 2
    elif line.startswith('"'):
        if exported:
            name, after = _export_string(line, 1)
        else:
            name, after = _saved_string(line, 1, '"')
        if line[after : after + 1] != "=":
            raise FormatError("a value name is not followed by =")
        after += 1
    else:
        return None
    if line[after : after + 1] == "-":  # a deletion, in an import file
        return None
    value_type, data = _data(line, after, exported)
    return Value(name, value_type, data)


# --- Whole files ----------------------------------------------------------


def parse_saved(text: str, wanted: Optional[Iterable[str]] = None, names_only: Iterable[str] = ()) -> Registry:
    """A user.reg or system.reg. With wanted (key names), only the values
    of those keys are read, which is much quicker in a large file; of the
    keys in names_only, only the values' names (Key.value_names: a list of
    a thousand fonts needs no more)."""
    first = text.find("\n")
    if text[: first if first >= 0 else len(text)].strip() != "WINE REGISTRY Version 2":
        raise FormatError("not a Wine registry file")
    registry = Registry()
    unread = {name.casefold() for name in names_only}
    if wanted is None:
        _read_keys(registry, _logical_lines(text), None, unread)
        return registry
    # Wanted keys are told by their names as the file writes them, so that
    # the thousands of other key lines need not be decoded.
    written = {saved_name(name).casefold() for name in wanted}
    body = text.find("\n[")
    _read_keys(registry, _logical_lines(text[: body if body >= 0 else len(text)]), written, unread)  # #arch=
    if body < 0 or not text.isascii():
        # (Lowering other characters may change the text's length.)
        _read_keys(registry, _logical_lines(text[body + 1 :] if body >= 0 else ""), written, unread)
        return registry
    # The wineserver writes every other character escaped: the keys can be
    # found in the lowered text, and only their own lines read.
    lowered = text.lower()
    starts = []
    for name in written:
        line = "\n[" + name.lower() + "]"
        found = lowered.find(line)
        while found >= 0:
            starts.append(found + 1)
            found = lowered.find(line, found + len(line))
    for start in sorted(starts):
        end = text.find("\n[", start)
        lines = text[start : end if end >= 0 else len(text)].splitlines()
        name, _ = _saved_string(lines[0], 1, "]")
        if name.casefold() in unread:
            # Only names are wanted: no line of the key is continued then
            # (continued hex data lines begin with blanks).
            registry.add_key(name).unread.extend(_value_names(lines))
        else:
            _read_keys(registry, _logical_lines(lines), written, unread)
    return registry


def _value_names(lines: List[str]) -> List[str]:
    """The names of the values on lines of a saved file."""
    names = []
    for line in lines:
        if line.startswith('"'):
            end = line.find('"', 1)
            # Most names have no escape, and end at the first quote.
            names.append(line[1:end] if end > 0 and "\\" not in line[1:end] else _saved_string(line, 1, '"')[0])
        elif line.startswith("@="):
            names.append("")
    return names


def _read_keys(registry: Registry, lines: Iterable[str], written: Optional[Set[str]], unread: Set[str]) -> None:
    """Reads the keys of lines of a saved file into registry: those whose
    names (as written) are in written, or all for None; of those in
    unread, only the names of their values."""
    key: Optional[Key] = None
    names = False  # whether only the names of the key's values are read
    for line in lines:
        if line.startswith("["):
            if written is not None and line[1 : line.rfind("]")].casefold() not in written:
                key = None
                continue
            name, _ = _saved_string(line, 1, "]")
            key = registry.add_key(name)
            names = name.casefold() in unread
        elif line.startswith("#arch="):
            registry.arch = line[6:].strip()
        elif key is not None and names:
            if line.startswith('"'):
                key.unread.append(_saved_string(line, 1, '"')[0])
            elif line.startswith("@="):
                key.unread.append("")
        elif key is not None and (line.startswith('"') or line.startswith("@")):
            value = _value_line(line, exported=False)
            if value is not None:
                key.add(value)


def parse_export(text: str, root: Optional[str] = None) -> Registry:
    """A .reg file as regedit exports it (already decoded to text). With
    root (such as "HKEY_CURRENT_USER"), only the keys below it are kept,
    named relative to it as in user.reg."""
    below = None if root is None else root.casefold() + "\\"
    text = text.lstrip("\ufeff")
    lines = _logical_lines(text)
    first = next(lines, "").strip()
    if first not in ("Windows Registry Editor Version 5.00", "REGEDIT4"):
        raise FormatError("not a .reg file")
    registry = Registry()
    key: Optional[Key] = None
    for line in lines:
        if line.startswith("["):
            end = line.rfind("]")
            if end < 0:
                raise FormatError("a key line does not end")
            name = line[1:end]
            if below is None:
                key = registry.add_key(name)
            elif name.casefold().startswith(below):
                key = registry.add_key(name[len(below) :])
            else:
                key = None
        elif key is not None:
            value = _value_line(line, exported=True)
            if value is not None:
                key.add(value)
    return registry


def read_export(path: str, root: Optional[str] = None) -> Registry:
    with open(path, "rb") as file:
        raw = file.read()
    encoding = "utf-16" if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else "utf-8"
    return parse_export(raw.decode(encoding), root)


_saved_names: Dict[str, bytes] = {}


def has_key(data: bytes, name: str) -> bool:
    """Whether the text of a user.reg or system.reg holds the key name or
    a key below it. Reads only the key lines: a line that begins with "["
    is a key, as strings keep their line breaks escaped and hex data
    continues on indented lines."""
    written = _saved_names.get(name)
    if written is None:
        # (Once a name: a search asks the same of thousands of files.)
        written = _saved_names[name] = saved_name(name).encode("ascii", "backslashreplace")
    top, separator, below = written.partition(b"\\\\")
    lead = b"\n[" + top + separator
    if separator and below and data.find(lead) >= 0:
        # The file writes the top key as the name does; a key has one
        # stored name, so every key below it begins so, and only the rest
        # of a line needs comparing without regard to case. (Lowering a
        # whole file of hundreds of kilobytes costs a search of hundreds of
        # prefixes most of its time.)
        starts = (lead + below[:1].upper(), lead + below[:1].lower())
        return any(_key_line_at(data, start, written) for beginning in dict.fromkeys(starts)
                   for start in _found(data, beginning))
    lowered = data.lower()
    return any(_key_line_at(lowered, start, written) for start in _found(lowered, b"\n[" + written.lower()))


def _found(data: bytes, part: bytes) -> Iterator[int]:
    """Where part stands in data, each place once."""
    start = data.find(part)
    while start >= 0:
        yield start
        start = data.find(part, start + 1)


def _key_line_at(data: bytes, start: int, written: bytes) -> bool:
    """Whether the key line at start (its line break) is the key written,
    or a key below it, ignoring case."""
    end = start + 2 + len(written)
    if data[start + 2 : end].lower() != written.lower():
        return False
    after = data[end : end + 2]
    return after[:1] == b"]" or after == b"\\\\"

def arch_in(head: bytes) -> Optional[str]:
    """The architecture of the prefix whose system.reg begins with head, as
    the wineserver reads it: the one its #arch line names, and where its
    keys begin without one (a file of a Wine from before that line),
    "win32"; None where the head is of no registry file or ends before its
    keys."""
    lines = head.decode("utf-8", "replace").split("\n")
    if not lines or lines[0].strip() != "WINE REGISTRY Version 2":
        return None
    for line in lines[1:]:
        if line.startswith("["):
            return "win32"
        if line.startswith("#arch="):
            return line[6:].strip()
    return None


def saved_name(name: str) -> str:
    """A key name as the wineserver writes it between brackets."""
    out = []
    for c in name:
        if c in "\\[]":
            out.append("\\" + c)
        elif ord(c) > 127:
            out.append("\\x%x" % ord(c))
        else:
            out.append(c)
    return "".join(out)


# --- Writing an import file -----------------------------------------------


def export_string(text: str) -> str:
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def export_value(value: Value) -> str:
    """One value line of a .reg file for regedit to import."""
    name = "@" if value.name == "" else export_string(value.name)
    if value.type == REG_SZ and "\0" not in str(value.data):
        return "%s=%s" % (name, export_string(str(value.data)))
    if value.type == REG_DWORD and isinstance(value.data, int):
        return "%s=dword:%08x" % (name, value.data)
    if value.type in STRING_TYPES:
        items = value.data if isinstance(value.data, list) else [str(value.data)]
        raw = "".join(item + "\0" for item in items)
        if value.type == REG_MULTI_SZ:
            raw += "\0"
        data = raw.encode("utf-16-le")
    else:
        data = value.data if isinstance(value.data, bytes) else b""
    kind = "hex:" if value.type == REG_BINARY else "hex(%x):" % value.type
    return "%s=%s%s" % (name, kind, ",".join("%02x" % b for b in data))


def import_file(keys: Iterable[Tuple[str, Iterable[Value]]]) -> bytes:
    """A .reg file (UTF-16 with a byte-order mark, as regedit writes them)
    that sets the given values of the given keys (full key names)."""
    lines = ["Windows Registry Editor Version 5.00", ""]
    for key, values in keys:
        lines.append("[%s]" % key)
        lines.extend(export_value(value) for value in values)
        lines.append("")
    return "\ufeff".encode("utf-16-le") + "\r\n".join(lines + [""]).encode("utf-16-le")
