"""The game launchers' own settings files, as the launcher reads them: a file
that is missing, unreadable or malformed counts as empty, since a player's
home holds what its launchers left, in every state."""

from __future__ import annotations

import os

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Dict, Optional


def read_yaml(path: str) -> Dict[str, Any]:
    """A YAML file as Lutris and Bottles write them, as a mapping."""
    if not os.path.lexists(path):
        return {}
    from ..formats import dumped_yaml  # only where a game launcher left such files

    try:
        return mapping(dumped_yaml.load(path))
    except (OSError, ValueError):
        return {}


def read_json(path: str) -> Dict[str, Any]:
    """A JSON file as Heroic writes them, as a mapping."""
    return mapping(load_json(path))


def load_json(path: str) -> Any:
    """A JSON file's value; None where there is none."""
    if not os.path.lexists(path):
        return None
    from ..formats import json_text  # only where a game launcher left such files

    try:
        return json_text.load(path)
    except (OSError, ValueError):
        return None


def mapping(value: Any) -> Dict[str, Any]:
    """value where it is a mapping, else an empty one."""
    return value if isinstance(value, dict) else {}


def string(settings: Dict[str, Any], key: str) -> Optional[str]:
    """The setting key where it is a string that says something."""
    value = settings.get(key)
    return value if isinstance(value, str) and value else None
