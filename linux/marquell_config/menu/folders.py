"""Where the menu's files go (the XDG base folders), and
the folders that do not last, from which a menu entry would soon start
nothing."""

from __future__ import annotations

import os

from ..player.language import N_, _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple

    from ..host import Home


def _passing(env: Dict[str, str], home: Home) -> List[Tuple[str, str]]:
    """The folders whose contents do not last, each with what it is (for
    the player, to translate)."""
    folders = [
        ("/tmp", N_("the system's folder for temporary files, where archive tools such as Ark put what they open "
                    "from an archive")),
        ("/var/tmp", N_("the system's folder for temporary files")),
        ("/dev/shm", N_("the shared-memory folder, emptied at every start of the system")),
        (home.cache, N_("your cache folder (XDG_CACHE_HOME), whose contents may be deleted at any time")),
    ]
    if os.path.isabs(env.get("TMPDIR", "")):
        folders.append((env["TMPDIR"], N_("your folder for temporary files (TMPDIR)")))
    # The session's run-time folder, which systemd's /run/user/UID is when
    # unset; the document portal of sandboxed (Flatpak) file managers and
    # GVfs' views into archives lie there. Not /run itself: removable
    # drives are mounted in /run/media.
    runtime = env.get("XDG_RUNTIME_DIR", "")
    if not os.path.isabs(runtime):
        runtime = "/run/user/%d" % os.getuid()
    folders.append((runtime, N_("your session's run-time folder (XDG_RUNTIME_DIR), removed when you log out")))
    return folders


def _below(path: str, folder: str) -> bool:
    return path == folder or path.startswith(folder.rstrip("/") + "/")


def _archive_scratch(path: str) -> Optional[str]:
    """The scratch folder of an archive tool that path lies in: File
    Roller's .fr-XXXXXX, which it makes in the cache folder, the home or the
    temporary files' folder, whichever has the most room."""
    parts = path.split("/")
    for index, part in enumerate(parts):
        if part.startswith(".fr-") and len(part) == len(".fr-XXXXXX"):
            return "/".join(parts[:index + 1])
    return None


def why_it_does_not_last(paths: List[str], env: Dict[str, str], home: Home) -> Optional[str]:
    """Why a file at any of paths (the launcher as started, its real
    folder) will not stay where it is, in a sentence for the player, or
    None."""
    for path in paths:
        scratch = _archive_scratch(path)
        if scratch is not None:
            return _("%(path)s lies in %(folder)s, the scratch folder of File Roller for an archive it has open, "
                     "which does not last.") % {"path": path, "folder": scratch}
    for path in paths:
        for folder, what in _passing(env, home):
            # Both as written and through the links in it (/tmp may be one).
            for form in dict.fromkeys((os.path.normpath(folder), os.path.realpath(folder))):
                if _below(path, form):
                    return _("%(path)s lies in %(folder)s, %(what)s, which does not last.") % {
                        "path": path, "folder": form, "what": _(what)}
    return None
