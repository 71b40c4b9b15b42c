"""The game launchers' own settings files, as the launcher reads them: a file
that is not there counts as empty, since a player's home holds what its
launchers left, in every state; one that is there but cannot be read, or
that its reader refuses, counts as empty too, and is a problem of the
search, said to the player: a prefix that it names may be missed."""

from __future__ import annotations

import os

from ..player.language import _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, List, Optional


def read_yaml(path: str, problems: List[str]) -> Dict[str, Any]:
    """A YAML file as Lutris and Bottles write them, as a mapping; what
    keeps it from being read is added to problems."""
    if not os.path.isfile(path):
        return {}
    from ..formats import dumped_yaml  # only where a game launcher left such files

    try:
        return mapping(dumped_yaml.load(path))
    except (OSError, ValueError) as error:  # a FormatError, or not UTF-8
        _unread(path, error, problems)
        return {}


def read_json(path: str, problems: Optional[List[str]]) -> Dict[str, Any]:
    """A JSON file as Heroic writes them, as a mapping; what keeps it from
    being read is added to problems (None: a file that names no prefix)."""
    return mapping(load_json(path, problems))


def load_json(path: str, problems: Optional[List[str]]) -> Any:
    """A JSON file's value; None where there is none."""
    if not os.path.isfile(path):
        return None
    import json  # only where a game launcher left such files

    try:
        with open(path, encoding="utf-8") as file:
            return json.load(file)
    except (OSError, ValueError, RecursionError) as error:  # not JSON, not UTF-8, or nested too deep for json
        if problems is not None:
            _unread(path, error, problems)
        return None


def _unread(path: str, error: Exception, problems: List[str]) -> None:
    if isinstance(error, FileNotFoundError):
        return  # gone since it was listed: as if it had never been there
    problems.append(_("The settings file %(file)s could not be read (%(error)s), so a prefix that it names may have "
                      "been missed.") % {"file": path, "error": getattr(error, "strerror", None) or error})


def mapping(value: Any) -> Dict[str, Any]:
    """value where it is a mapping, else an empty one."""
    return value if isinstance(value, dict) else {}


def string(settings: Dict[str, Any], key: str) -> Optional[str]:
    """The setting key where it is a string that says something."""
    value = settings.get(key)
    return value if isinstance(value, str) and value else None
