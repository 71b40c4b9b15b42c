"""Steam's text KeyValues files: libraryfolders.vdf, config.vdf, the apps'
appmanifest_APPID.acf and the compatibility tools' compatibilitytool.vdf.

A file is a sequence of "key" "value" pairs and "key" { ... } blocks.
Tokens are quoted (with \\n, \\t, \\\\ and \\" escapes) or bare; // starts
a comment; a [$CONDITION] after a token and #include / #base lines are
Steam's own and are skipped here. Keys ignore case, as in Steam: a Section
looks keys up without it and keeps the order of the file.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Iterator, List, Optional, Tuple, Union

_ESCAPES = {"n": "\n", "t": "\t", "v": "\v", "b": "\b", "r": "\r", "f": "\f", "a": "\a", "\\": "\\", "?": "?", "'": "'", '"': '"'}


class FormatError(ValueError):
    pass


class Section:
    """One { ... } block: its pairs in the file's order."""

    def __init__(self) -> None:
        self.items: List[Tuple[str, Union[str, "Section"]]] = []
        self._index: Dict[str, Union[str, "Section"]] = {}

    def add(self, key: str, value: Union[str, "Section"]) -> None:
        folded = key.casefold()
        previous = self._index.get(folded)
        if isinstance(previous, Section) and isinstance(value, Section):
            # Steam merges a block that appears twice.
            for inner_key, inner_value in value.items:
                previous.add(inner_key, inner_value)
            return
        self.items.append((key, value))
        self._index[folded] = value

    def get(self, key: str) -> Optional[Union[str, "Section"]]:
        return self._index.get(key.casefold())

    def section(self, key: str) -> Optional["Section"]:
        value = self.get(key)
        return value if isinstance(value, Section) else None

    def string(self, key: str) -> Optional[str]:
        value = self.get(key)
        return value if isinstance(value, str) else None

    def find(self, *path: str) -> Optional[Union[str, "Section"]]:
        """The value at a path of keys, or None."""
        node: Optional[Union[str, Section]] = self
        for key in path:
            if not isinstance(node, Section):
                return None
            node = node.get(key)
        return node


def _tokens(text: str) -> Iterator[Tuple[str, bool]]:
    """(token, quoted) pairs; braces come as unquoted "{" and "}"."""
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n\ufeff":
            i += 1
        elif c == "/" and text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end + 1
        elif c in "{}":
            yield c, False
            i += 1
        elif c == "[":
            # A platform condition such as [$WIN32] applies to the token
            # before it; Steam on Linux reads the file regardless of it.
            end = text.find("]", i)
            if end < 0:
                raise FormatError("a condition does not end")
            i = end + 1
        elif c == '"':
            out = []
            i += 1
            while True:
                if i >= n:
                    raise FormatError("a quoted string does not end")
                c = text[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\" and i + 1 < n and text[i + 1] in _ESCAPES:
                    out.append(_ESCAPES[text[i + 1]])
                    i += 2
                    continue
                out.append(c)
                i += 1
            yield "".join(out), True
        else:
            start = i
            while i < n and text[i] not in ' \t\r\n"{}[':
                i += 1
            yield text[start:i], False


def loads(text: str) -> Section:
    root = Section()
    stack = [root]
    key: Optional[str] = None
    skip_line_directive = False
    for token, quoted in _tokens(text):
        if skip_line_directive:
            skip_line_directive = False
            continue
        if not quoted and token == "{":
            if key is None:
                raise FormatError("a block without a key")
            section = Section()
            stack[-1].add(key, section)
            # Merged blocks keep filling the first one.
            merged = stack[-1].get(key)
            stack.append(merged if isinstance(merged, Section) else section)
            key = None
        elif not quoted and token == "}":
            if key is not None or len(stack) == 1:
                raise FormatError("an unexpected }")
            stack.pop()
        elif key is None:
            if not quoted and token in ("#include", "#base"):
                skip_line_directive = True
                continue
            key = token
        else:
            stack[-1].add(key, token)
            key = None
    if key is not None or len(stack) != 1:
        raise FormatError("the file ends inside a block")
    return root

