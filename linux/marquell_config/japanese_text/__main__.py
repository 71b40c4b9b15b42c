"""python3 -m marquell_config.japanese_text: prepares a prefix for Japanese
text as the launcher does before it opens the dialog (the tests' prefix is
prepared so)."""

from __future__ import annotations

import os
import sys

from ..player.messages import Messages
from ..wine.builds import system_wine
from ..wine.prefix import Prefix
from .environment import wine_environment
from .preparation import prepare_prefix

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import List, Optional

USAGE = """\
Usage: python3 -m marquell_config.japanese_text

Prepares the Wine prefix $WINEPREFIX (else ~/.wine) for Japanese text with
the Wine on the PATH, as the launcher prepares a prefix before it opens the
dialog: font replacements for the Japanese Windows font names that have
none, Wine's fonts folder in the font path, and, where Wine would find no
Japanese font that fits the dialog whole, the release's font in the
prefix's C:\\windows\\Fonts (run from the release; elsewhere it names the
packages that have one). Prints what it added."""


def main(argv: Optional[List[str]] = None) -> int:
    args = sys.argv[1:] if argv is None else argv
    if args in (["-h"], ["--help"]):
        print(USAGE)
        return 0
    if args:
        sys.stderr.write("unknown arguments: %s (see --help)\n" % " ".join(args))
        return 2
    build = system_wine()
    if build is None:
        sys.stderr.write("wine is not on the PATH\n")
        return 1
    prefix = Prefix(os.environ.get("WINEPREFIX") or os.path.join(os.path.expanduser("~"), ".wine"))
    env, locale_lost = wine_environment(build, prefix, dict(os.environ))
    messages = Messages(sys.stderr)
    prepare_prefix(prefix, build, build.command_line(True, prefix.path), env, messages, locale_lost)
    return 1 if messages.failed else 0


if __name__ == "__main__":
    raise SystemExit(main())
