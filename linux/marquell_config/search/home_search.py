"""The search of the player's home for the prefixes that hold Marquell's
settings where no rule of a game launcher leads (a game launcher that the
rules do not know, a prefix made by hand): where the rules found none
(or only prefixes whose Marquell keys hold no setting, as a cancelled
dialog leaves ~/.wine), before Wine's default prefix is fallen back on. It walks (home_walk) the
home and the drives that desktops mount for the player (ROOTS:
/run/media/$USER by udisks2 on most desktops, /media/$USER on Debian's and
Ubuntu's older ones), past the folders that the rules searched already and
those of the home where no prefix lives (PRUNED_IN_HOME).

It is said: a line on standard error as it begins, and, from the desktop,
a window that Cancel ends, where it lasts more than a moment
(player/progress).

What it found is remembered in the player's cache folder,
$XDG_CACHE_HOME/marquell-config/found (else ~/.cache/...), lines of text:

    MarquellConfig found 1
    release 1.0
    uid 1000
    /home/.../Games/Marquell/prefix
    end 1

the real path of each prefix found that held the settings. The next start
(a dry run too) looks at those first, and walks nothing while one of them
still holds the settings; a file that is not as written above, of another
release or user, is passed over.
"""

from __future__ import annotations

import os

from .. import release
from ..files import write_whole
from ..player.language import _, ngettext
from ..sources.places import expand
from ..wine.prefix import HOME_SEARCH, Prefix, holds_settings
from .home_walk import walk

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Sequence, Set

    from ..host import Home
    from ..player.messages import Messages
    from .catalogue import Catalogue, Search

FORMAT = b"MarquellConfig found 1"
NAME = "found"
# Where it looks: the home, then the drives that desktops mount for the
# player, "$USER" their name.
ROOTS = ("~", "/run/media/$USER", "/media/$USER")
# Folders of the home where no prefix lives, as sources/places.py writes a
# place: the cache folder (XDG_CACHE_HOME's too), the desktop's
# trash, Flatpak's own apps and runtimes (an app's data is in
# ~/.var/app, which is searched), and Podman's images (whose files
# belong to the users of its containers, and cannot be read).
PRUNED_IN_HOME = ("~/.cache", "$DATA/Trash", "$DATA/flatpak", "$DATA/containers")
# How many folders that could not be searched are named; the others are
# counted.
NAMED_PROBLEMS = 5


def user_name(home: Home) -> str:
    """The player's user name, as the desktop names their drives' folder."""
    name = home.env.get("USER") or home.env.get("LOGNAME")
    if name:
        return name
    import pwd  # only where the session says no name

    try:
        return pwd.getpwuid(os.getuid()).pw_name
    except KeyError:
        return str(os.getuid())


def roots(home: Home) -> List[str]:
    """The folders it walks, each by its real path, those that are there."""
    user = user_name(home)
    found = []
    for root in ROOTS:
        path = home.path if root == "~" else root.replace("$USER", user)
        if os.path.isdir(path):
            found.append(os.path.realpath(path))
    return list(dict.fromkeys(found))


def _pruned_in_home(home: Home) -> Set[str]:
    folders = [home.cache] + [folder for place in PRUNED_IN_HOME for folder in expand(home, place)]
    return {os.path.realpath(folder) for folder in folders}


def _header() -> List[bytes]:
    return [FORMAT, b"release " + release.VERSION.encode("ascii"), b"uid %d" % os.getuid()]


def remembered(home: Home) -> List[str]:
    """The prefixes that an earlier search found, as it wrote them."""
    path = os.path.join(home.launcher_cache, NAME)
    try:
        descriptor = os.open(path, os.O_RDONLY | os.O_NONBLOCK | os.O_NOFOLLOW)
    except OSError:
        return []
    try:
        import stat

        info = os.fstat(descriptor)
        if not stat.S_ISREG(info.st_mode) or info.st_uid != os.getuid():
            return []
        data = os.read(descriptor, 1024 * 1024)
    except OSError:
        return []
    finally:
        os.close(descriptor)
    lines = data.split(b"\n")
    header = _header()
    count = len(lines) - len(header) - 2
    if lines[: len(header)] != header or lines[-2:] != [b"end %d" % count, b""]:
        return []
    paths = [os.fsdecode(line) for line in lines[len(header) : -2]]
    return paths if all(os.path.isabs(path) for path in paths) else []


def remember(home: Home, prefixes: List[str]) -> None:
    """Keeps the prefixes found for the next start (none: nothing kept);
    nothing where the cache folder cannot be written."""
    path = os.path.join(home.launcher_cache, NAME)
    kept = [prefix for prefix in prefixes if "\n" not in prefix]
    if remembered(home) == kept:
        return
    try:
        if not kept:
            if os.path.lexists(path):
                os.remove(path)
            return
        os.makedirs(home.launcher_cache, exist_ok=True)
        write_whole(path, b"\n".join(_header() + [os.fsencode(prefix) for prefix in kept] + [b"end %d" % len(kept)])
                    + b"\n")
    except OSError:
        pass  # the next start searches again


def search_home(catalogue: Catalogue, messages: Messages, rules: Search) -> Search:
    """What the rules found (rules: none of their prefixes holds a setting,
    only Marquell's keys, if any) with the prefixes with Marquell's keys
    that the search of the home finds: those found by an earlier search,
    where one still holds them, else what a walk finds. Its problems are
    the rules' with its own; where it found none, what it has to say of
    itself (home)."""
    home = catalogue.home
    earlier, _unreadable = catalogue.holders([path for path in remembered(home)
                                              if path not in {prefix.path for prefix in rules.prefixes}])
    if earlier:
        return _with(rules, catalogue, earlier, {}, [], remembered=True)
    where = roots(home)
    messages.info(_("No game launcher's settings lead to a Wine prefix with Marquell's settings, so your home and "
                    "drives are searched for one (%(folders)s).") % {"folders": _(", ").join(where)})
    from ..player.progress import Progress

    progress = Progress(messages.tool, _("Searching your home and drives for a Wine prefix with Marquell's "
                                         "settings…"))
    try:
        walked = walk(where, catalogue.searched_places() | _pruned_in_home(home), progress.going)
    finally:
        progress.close()
    found, unreadable = catalogue.holders(walked.prefixes)
    remember(home, found)
    problems = [_("The folder %(folder)s could not be searched (%(error)s).") % {"folder": folder, "error": error}
                for folder, error in walked.unreadable[:NAMED_PROBLEMS]]
    if len(walked.unreadable) > NAMED_PROBLEMS:
        more = len(walked.unreadable) - NAMED_PROBLEMS
        problems.append(ngettext("%(count)d more folder could not be searched either.",
                                 "%(count)d more folders could not be searched either.", more) % {"count": more})
    notes = []
    if not found:
        notes.append(_("Searching your home and drives (%(folders)s) found none either.") % {
            "folders": _(", ").join(where)})
        if walked.stopped == "time":
            notes.append(_("The search of your home stopped after %(seconds)d seconds, before it had looked "
                           "everywhere; if your game's prefix is in a folder it did not reach, name it in WINEPREFIX.")
                         % {"seconds": round(walked.seconds)})
        elif walked.stopped == "cancelled":
            notes.append(_("You stopped the search of your home before it had looked everywhere."))
    return _with(rules, catalogue, found, unreadable, problems, home=notes)


def _with(rules: Search, catalogue: Catalogue, found: List[str], unreadable: Dict[str, str], problems: List[str],
          remembered: bool = False, home: Sequence[str] = ()) -> Search:
    """What the rules found, with the prefixes at the real paths found (and
    those whose keys hold no setting told apart), and what the search of the
    home could not read."""
    from .catalogue import Search

    empty = [path for path in found if not holds_settings(catalogue.registry_files(path))]
    return Search(rules.prefixes + [Prefix(path, keeper=HOME_SEARCH) for path in found],
                  rules.problems + list(unreadable.values()) + problems, rules.missing,
                  rules.without_settings | set(empty), rules.unreadable | set(unreadable), remembered, home)
