"""Commands that the launcher prints for the player to copy."""

from __future__ import annotations

import os
import sys

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict


def quote(word: str) -> str:
    import shlex  # only when a command is printed

    return shlex.quote(word)


def launcher_path(env: Dict[str, str]) -> str:
    """The launcher as the player started it, as an absolute path (its
    entry point says, leaving "." and ".." to be tidied here as cd would;
    else this program)."""
    started = env.get("MARQUELL_LAUNCHER")
    return os.path.normpath(started) if started else os.path.abspath(sys.argv[0])


def launcher_command(path: str) -> str:
    """The launcher at path as it can be started again, quoted for the
    shell: through sh when it lacks its run bit."""
    if os.access(path, os.X_OK):
        return quote(path)
    return "sh " + quote(path)


def with_prefix(prefix: str, launcher: str) -> str:
    """The command that starts the launcher at path launcher for prefix."""
    return "WINEPREFIX=%s %s" % (quote(prefix), launcher_command(launcher))
