"""Whether what the preparation imported into a prefix's registry reached
its registry file.

regedit's import reaches the wineserver's registry, which the programs of
the prefix read from then on; the wineserver saves it in the prefix's
user.reg when it ends (a few seconds after its last program) and every
half a minute while it runs, each time as a new file, which a full disk
refuses, the old file staying as it was. So the preparation says what it
added only once the file holds it: waited for until the wineserver has
ended (or saved it), at most a little longer than its half a minute.
"""

from __future__ import annotations

import os
import time

from ..formats import wine_registry
from ..wine.registry_files import RegistryFiles
from ..wine.wineserver import running_environment
from . import fonts

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Optional

REACHED, LOST, STILL_RUNNING = "reached", "lost", "still running"
# The wineserver's period of saving, and a little more.
WAIT = 35.0
_POLL = 0.25


class Imported:
    """What was imported into the live registry of the prefix (a
    fonts.Plan), and when; folder and seen_as, the fonts folder as the plan
    took it; home, the player's, where Wine's default prefix is."""

    def __init__(self, prefix: str, plan: fonts.Plan, folder: Optional[str], seen_as: Optional[str],
                 home: str) -> None:
        self.prefix = prefix
        self.plan = plan
        self.folder = folder
        self.seen_as = seen_as
        self.home = home
        self.when = time.monotonic()
        self.file = os.path.join(prefix, "user.reg")

    def held(self) -> bool:
        """Whether the prefix's user.reg holds it now."""
        try:
            text = RegistryFiles(self.prefix).text("user.reg")
            registry = wine_registry.parse_saved(text or "", fonts.KEYS)
        except (OSError, wine_registry.FormatError):
            return False
        return not fonts.missing_faces(registry, self.plan.faces) and (
            self.plan.path is None or fonts.plan(registry, self.folder, self.seen_as).path is None)

    def reached(self) -> str:
        """REACHED once the file holds it; LOST where the wineserver has
        ended without saving it there; STILL_RUNNING where it runs on
        without having saved it, WAIT seconds after the import."""
        while True:
            running = running_environment(self.prefix, self.home) is not None
            if self.held():
                return REACHED
            if not running:
                return LOST
            if time.monotonic() - self.when > WAIT:
                return STILL_RUNNING
            time.sleep(_POLL)
