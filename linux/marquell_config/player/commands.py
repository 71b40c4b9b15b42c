"""Commands that the launcher prints for the player to copy."""

from __future__ import annotations

import os
import sys

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict


# What a POSIX shell takes literally, outside quotes too.
_PLAIN = frozenset("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_@%+=:,./-")


def quote(word: str) -> str:
    """word for a POSIX shell: as it is where every character is taken
    literally, else in single quotes (a quote in it closed, escaped and
    opened again), as shlex.quote writes it; without shlex, which brings
    the re module."""
    if word and _PLAIN.issuperset(word):
        return word
    return "'" + word.replace("'", "'\"'\"'") + "'"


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
