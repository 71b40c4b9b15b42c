"""The environment that a Wine build runs in, in a prefix, for a start of
the dialog and for the preparation of its prefix alike."""

from __future__ import annotations

from . import code_page

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, Optional, Tuple

    from ..wine.builds import WineBuild
    from ..wine.prefix import Prefix


def wine_environment(build: WineBuild, prefix: Prefix, env: Dict[str, str]) -> Tuple[Dict[str, str], Optional[str]]:
    """The environment that the build runs in, in prefix, with the Japanese
    code page, and why it cannot keep the player's own locale (and so the
    prefix's regional settings), or None."""
    run_env = build.environment(env, prefix.path)
    run_env["WINEPREFIX"] = prefix.path
    run_env.setdefault("WINEDEBUG", "-all")
    if prefix.exists:
        run_env.pop("WINEARCH", None)  # the prefix's own architecture holds
    return code_page.japanese_environment(run_env)
