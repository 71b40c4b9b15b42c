"""The launcher's entry point: "python3 .../marquell_config/__main__.py"
(or the folder, or "python3 -m marquell_config")."""

import os
import sys

if sys.version_info < (3, 8):
    # The package itself needs 3.8: its translations are taken here alone.
    import gettext

    _ = gettext.translation("marquell-config", os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(
        __file__))), "locale"), fallback=True).gettext
    sys.stderr.write("marquell-config: %s\n" % (_("The launcher needs Python 3.8 or newer; this is %(version)s.")
                                                % {"version": "%d.%d" % sys.version_info[:2]}))
    sys.exit(1)


def bytecode_folder() -> str:
    """Where Python keeps the package's compiled modules: the launcher's
    folder in the player's cache folder (host.Home.cache's rule:
    XDG_CACHE_HOME where it is a full path, else ~/.cache), not beside the
    modules, so that a release the player cannot write (a read-only drive,
    a system-wide install) starts as fast as one they can, and stays as it
    was unpacked. A release's folder is named after its version, so
    another release's modules have other paths there. "" without a home."""
    cache = os.environ.get("XDG_CACHE_HOME", "")
    if not os.path.isabs(cache):
        home = os.environ.get("HOME", "")
        if not home:
            return ""
        cache = os.path.join(home, ".cache")
    return os.path.join(cache, "marquell-config", "bytecode")


if not __package__:
    # Run as a file or a folder, sys.path begins with the package's own
    # folder: import the package from the folder above it.
    sys.path[0] = os.path.dirname(os.path.abspath(sys.path[0]))
    # Set before the package's first module is imported; a folder that
    # cannot be written only means modules compiled again at each start.
    sys.pycache_prefix = bytecode_folder() or None

from marquell_config.cli import main  # noqa: E402

status = main()
# Every clean-up that matters is done once main has returned (the program's
# copy in the prefix removed, the search's cache written): the interpreter's
# own teardown, which the player would wait for after Wine has ended, is
# skipped.
for stream in (sys.stdout, sys.stderr):
    try:
        if stream is not None:
            stream.flush()
    except (OSError, ValueError):
        pass  # a closed pipe, as "| head" leaves it: nothing more to say there
os._exit(status)
