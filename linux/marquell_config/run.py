"""Running a plan: the Wine environment, the prefix prepared for Japanese
text, then the dialog, waited for."""

from __future__ import annotations

import os

from .host import copy_whole
from .japanese_text.environment import wine_environment
from .japanese_text.preparation import prepare_prefix
from .player.language import _, sentences
from .wine.process import WineError, run_and_wait

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict

    from .plan.making import Plan
    from .player.messages import Messages


# The exit status when Wine failed after the prefix may have been changed:
# it could not be started after the preparation had changed the prefix, or
# it ran and ended with a status that would read as one of the launcher's
# own (1: refused, nothing changed; 2: wrong arguments; this one). Any other
# status of Wine's is passed on as it is.
WINE_FAILED = 3


def run(plan: Plan, env: Dict[str, str], messages: Messages) -> int:
    """Prepares the prefix and opens the dialog: the exit status (0 when
    the dialog ran; see WINE_FAILED)."""
    values = {"build": plan.build.describe(), "why": plan.choice.why.said(), "stamp": plan.choice.stamp,
              "prefix": plan.prefix.path}
    messages.info((_("Running it with %(build)s. %(why)s (The prefix's stamp: %(stamp)s.)") if plan.choice.stamp else
                   _("Running it with %(build)s. %(why)s")) % values)
    if plan.updates_prefix:
        # Said in the dialog tool too: it changes the prefix for good.
        messages.warn(_("The prefix %(prefix)s was set up by another Wine; %(build)s updates it before it starts "
                        "anything there.") % values)

    run_env, locale_lost = wine_environment(plan.build, plan.prefix, env)
    changed = not plan.prefix.exists or plan.updates_prefix
    changed = prepare_prefix(plan.prefix, plan.build, plan.wine, run_env, messages, locale_lost,
                             plan.scratch, files=plan.files) or changed
    if plan.program.copy_to:
        os.makedirs(os.path.dirname(plan.program.copy_to), exist_ok=True)
        copy_whole(plan.program.path, plan.program.copy_to)
        messages.info(_("Wine cannot start a program from %(folder)s in the prefix %(prefix)s (no drive of the prefix "
                        "holds it, or Windows allows no such name), so it runs from a copy in its drive C:, "
                        "%(copy)s, removed when it ends.") % {"folder": os.path.dirname(plan.program.path),
                                                              "prefix": plan.prefix.path, "copy": plan.program.copy_to})
    try:
        status = run_and_wait(plan.command, run_env)
    except WineError as error:
        messages.refuse(sentences(str(error), _("The dialog could not be opened: a Wine build on a drive that allows "
                                                "no programs (mounted noexec) cannot start."),
                                  None if changed else _("Nothing was changed.")))
        return WINE_FAILED if changed else 1
    finally:
        if plan.program.copy_to:
            _remove(plan.program.copy_to)
    if status < 0:
        status = 128 - status  # ended by a signal, as a shell gives it
    if status != 0:
        ended = {"status": status, "ours": WINE_FAILED}
        messages.warn(sentences(
            _("Wine ended with status %(status)d, so the dialog may not have opened.") % ended,
            _("The launcher ends with %(ours)d for it.") % ended if status in (1, 2, WINE_FAILED) else None,
            _("Started from a terminal, with WINEDEBUG=err+all, Wine says why.")))
    return WINE_FAILED if status in (1, 2, WINE_FAILED) else status


def _remove(copy: str) -> None:
    try:
        os.remove(copy)
        os.rmdir(os.path.dirname(copy))
    except OSError:
        pass  # the folder holds something else too, or the prefix went
