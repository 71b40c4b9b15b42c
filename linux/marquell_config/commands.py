"""Commands that the launcher prints for the player to copy."""

from __future__ import annotations

import os
import shlex
import sys
from typing import Dict


def launcher_command(env: Dict[str, str]) -> str:
    """The launcher as it can be started again, quoted for the shell."""
    path = env.get("MARQUELL_LAUNCHER") or os.path.abspath(sys.argv[0])
    if os.access(path, os.X_OK):
        return shlex.quote(path)
    return "sh " + shlex.quote(path)


def with_prefix(prefix: str, launcher: str) -> str:
    return "WINEPREFIX=%s %s" % (shlex.quote(prefix), launcher)
