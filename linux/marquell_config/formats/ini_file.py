"""INI files as Python's configparser writes and reads them (Lutris'
lutris.conf): [section] lines, then key = value (or key: value) lines, a
key's case not counting, a line indented under one continuing its value,
and # and ; beginning a comment line.

Read here, in time that grows as the file does: configparser itself takes
time that grows with the square of a line of blanks, and of the count of
lines it cannot read (seconds for a damaged file of 36 KB). A line that
configparser would refuse is passed over.
"""

from __future__ import annotations

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional


def sections(text: str) -> Dict[str, Dict[str, str]]:
    """Each section's keys (lower case) and values."""
    found: Dict[str, Dict[str, List[str]]] = {}  # a value's lines
    section: Optional[Dict[str, List[str]]] = None
    lines: Optional[List[str]] = None  # the value that an indented line continues
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped[0] in "#;":
            continue
        if line[0] in " \t":
            if lines is not None:
                lines.append(stripped)
            continue
        lines = None
        if stripped[0] == "[":
            end = line.rfind("]")
            section = found.setdefault(line[1:end], {}) if end > 1 else None
            continue
        places = [place for place in (line.find("="), line.find(":")) if place > 0]
        if section is None or not places:
            continue
        lines = section[line[: min(places)].strip().lower()] = [line[min(places) + 1 :].strip()]
    return {name: {key: "\n".join(value) for key, value in keys.items()} for name, keys in found.items()}
