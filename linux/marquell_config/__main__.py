# The launcher's entry point: "python3 .../marquell_config/__main__.py" (or
# the folder, or "python3 -m marquell_config"). Python compiles this file
# anew at every start, unlike the package's modules, so it holds only what
# must come before them; the rest is cli.main's.
import gc
import os
import stat
import sys

# A start is short, and frees what it no longer needs as it goes: the
# collector of reference cycles would only walk the modules' objects again
# and again while they are imported.
gc.disable()

if sys.version_info < (3, 8):
    # The package itself needs 3.8: its translations are taken here alone.
    import gettext

    _ = gettext.translation("marquell-config", os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(
        __file__))), "locale"), fallback=True).gettext
    sys.stderr.write("marquell-config: %s\n" % (_("The launcher needs Python 3.8 or newer; this is %(version)s.")
                                                % {"version": "%d.%d" % sys.version_info[:2]}))
    sys.exit(1)


def players_own(folder: str) -> bool:
    """Whether folder (made here, for the player alone, where it is missing)
    is the player's and no one else can write it: Python runs the compiled
    modules that it finds there."""
    try:
        os.mkdir(folder, 0o700)
    except FileExistsError:
        pass
    except OSError:
        return False
    try:
        info = os.stat(folder)
    except OSError:
        return False
    return stat.S_ISDIR(info.st_mode) and info.st_uid == os.getuid() and not info.st_mode & 0o022


if not __package__:
    # Run as a file or a folder, sys.path begins with the package's own
    # folder: the package is imported from the folder above it.
    sys.path[0] = os.path.dirname(os.path.abspath(sys.path[0]))
    # Its compiled modules are kept in the launcher's folder of the player's
    # cache folder (host.Home's rule: XDG_CACHE_HOME where it is a full
    # path, else ~/.cache), not beside them, so that a release the player
    # cannot write starts as fast as one they can, and stays as it was
    # unpacked (another release's folder gives other paths there). Only
    # where that folder and the launcher's own in it are the player's, and
    # no one else can write them: a folder that another user made first
    # could hold code of theirs. Elsewhere, and where the cache folder
    # cannot be written, the modules are compiled at each start and kept
    # nowhere. Set before the package's first module is imported.
    cache = os.environ.get("XDG_CACHE_HOME", "")
    if not os.path.isabs(cache):
        cache = os.path.join(os.environ["HOME"], ".cache") if os.environ.get("HOME") else ""
    launcher_folder = os.path.join(cache, "marquell-config")
    bytecode = os.path.join(launcher_folder, "bytecode")
    if cache:
        try:
            os.makedirs(cache, exist_ok=True)
        except OSError:
            cache = ""
    if cache and players_own(launcher_folder) and players_own(bytecode):
        sys.pycache_prefix = bytecode
    else:
        sys.pycache_prefix = None
        sys.dont_write_bytecode = True

from marquell_config.cli import main_as_the_entry_point  # noqa: E402

main_as_the_entry_point()
