"""Starting Wine's programs: the dialog, which the player waits for, and
Wine's own tools, whose output matters only when they fail."""

from __future__ import annotations

import os

from ..player.language import _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List

TOOL_TIMEOUT = 300


class WineError(Exception):
    """A Wine program that could not start, or a Wine tool that failed."""


def run_and_wait(command: List[str], env: Dict[str, str]) -> int:
    """Runs the program and waits for it: its exit status, or minus the
    signal that ended it. (Spawned directly: the subprocess module costs a
    start more than it gives here.)"""
    try:
        pid = os.posix_spawn(command[0], command, env)
    except OSError as error:
        raise WineError(_("%(program)s could not be started: %(error)s.") % {"program": command[0],
                                                                             "error": error.strerror}) from None
    while True:
        try:
            _pid, status = os.waitpid(pid, 0)
            break
        except KeyboardInterrupt:
            continue  # Ctrl-C reaches Wine too; its end is still waited for
    if os.WIFSIGNALED(status):
        return -os.WTERMSIG(status)
    return os.WEXITSTATUS(status)


def run_quietly(command: List[str], env: Dict[str, str], cwd: str) -> None:
    """Runs a Wine tool in cwd, its output kept in cwd/wine.log and told
    only when it fails."""
    import subprocess  # only for the first start in a prefix

    log = os.path.join(cwd, "wine.log")
    try:
        with open(log, "wb") as output:
            status = subprocess.call(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL, stdout=output,
                                     stderr=subprocess.STDOUT, timeout=TOOL_TIMEOUT)
    except (OSError, subprocess.TimeoutExpired) as error:
        raise WineError(_("%(command)s did not run: %(error)s") % {"command": " ".join(command), "error": error}) \
            from None
    if status != 0:
        with open(log, encoding="utf-8", errors="replace") as output:
            said = "".join("\n    " + line.rstrip("\r\n") for line in output if line.strip())
        raise WineError(_("%(command)s failed (status %(status)d)%(output)s") % {
            "command": " ".join(command), "status": status, "output": said})
