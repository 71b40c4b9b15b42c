"""Running a plan: the Wine environment, the prefix prepared for Japanese
text, then the dialog, waited for."""

from __future__ import annotations

import os

from .host import copy_whole
from .japanese_text import code_page
from .japanese_text.preparation import prepare_prefix
from .wine.builds import SYSTEM
from .wine.process import WineError, run_and_wait

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Optional, Tuple

    from .plan import Plan
    from .player.messages import Messages
    from .wine.builds import WineBuild
    from .wine.prefix import Prefix


def wine_environment(build: WineBuild, prefix: Prefix, env: Dict[str, str]) -> Tuple[Dict[str, str], Optional[str]]:
    """The environment that the build runs in, in prefix, and why it cannot
    keep the player's own locale (and so the prefix's regional settings),
    or None."""
    run_env = build.environment(env, prefix.path)
    run_env["WINEPREFIX"] = prefix.path
    run_env.setdefault("WINEDEBUG", "-all")
    if prefix.exists:
        run_env.pop("WINEARCH", None)  # the prefix's own architecture holds
    return code_page.japanese_environment(run_env)


def run(plan: Plan, env: Dict[str, str], messages: Messages) -> int:
    """Prepares the prefix and opens the dialog: Wine's exit status, or 1
    when Wine could not start."""
    if plan.updates_prefix:
        # Said in the dialog tool too: it changes the prefix for good.
        messages.warn(
            "The prefix %s was set up by another Wine; %s updates it before it starts anything there."
            % (plan.prefix.path, plan.build.describe())
        )
    elif plan.build.owner != SYSTEM:
        messages.info("Running it with %s, which set up this prefix." % plan.build.describe())

    run_env, locale_lost = wine_environment(plan.build, plan.prefix, env)
    prepare_prefix(plan.prefix, plan.build, plan.wine, run_env, messages, locale_lost, plan.scratch,
                   files=plan.files)
    if plan.copy_to:
        os.makedirs(os.path.dirname(plan.copy_to), exist_ok=True)
        copy_whole(plan.program, plan.copy_to)
        messages.info("Wine cannot start a program from %s in the prefix %s (no drive of the prefix holds it, or "
                      "Windows allows no such name), so it runs from a copy in its drive C:, %s, removed when it "
                      "ends." % (os.path.dirname(plan.program), plan.prefix.path, plan.copy_to))
    try:
        status = run_and_wait(plan.command, run_env)
    except WineError as error:
        messages.refuse("%s, so the dialog could not be opened (a Wine build on a drive that allows no "
                        "programs, mounted noexec, cannot start)." % error)
        return 1
    finally:
        if plan.copy_to:
            _remove(plan.copy_to)
    if status != 0:
        messages.warn(
            "Wine ended with status %d, so the dialog may not have opened. Started from a terminal, with "
            "WINEDEBUG=err+all, Wine says why." % status
        )
    return status


def _remove(copy: str) -> None:
    try:
        os.remove(copy)
        os.rmdir(os.path.dirname(copy))
    except OSError:
        pass  # the folder holds something else too, or the prefix went
