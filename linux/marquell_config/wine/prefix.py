"""Wine prefixes: what is known of one, and what its folder tells."""

from __future__ import annotations

import os

from ..formats import wine_registry
from ..host import listdir
from ..player.commands import quote
from ..player.language import _

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Iterator, List, Optional, Sequence, Tuple

    from .registry_files import RegistryFiles


# The key of Marquell's settings, relative to HKEY_CURRENT_USER.
MARQUELL_KEY = "Software\\Tessaline\\Marquell"


class Prefix:
    """A Wine prefix and what is known of the game launcher that keeps it.

    game_launcher: the game launcher that made and runs the prefix
    ("Steam", "Lutris", ...), or None for a prefix of plain Wine (~/.wine,
    winetricks').
    title: the game's (or bottle's) name, where the game launcher says it.
    wanted_builds: names or paths of the Wine builds that the game
    launcher's settings name for it, best first (a hint among builds of
    equal stamp).
    origin: where the game launcher keeps what it knows of the prefix:
    for Steam its compatdata/APPID folder, for Heroic the game's settings.
    by_home_search: whether no rule led to it, only the search of the home
    (its game_launcher is then None: nobody is known to keep it).

    A source makes it; what is learnt later makes a changed copy."""

    def __init__(self, path: str, game_launcher: Optional[str] = None, title: Optional[str] = None,
                 wanted_builds: Sequence[str] = (), origin: Optional[str] = None, by_home_search: bool = False) -> None:
        self.path = path
        self.game_launcher = game_launcher
        self.title = title
        self.wanted_builds: List[str] = list(wanted_builds)
        self.origin = origin
        self.by_home_search = by_home_search

    def replace(self, **changes: Any) -> Prefix:
        """A copy with the given fields changed."""
        fields = dict(vars(self))
        fields.update(changes)
        return Prefix(**fields)

    def __eq__(self, other: object) -> bool:
        return isinstance(other, Prefix) and vars(self) == vars(other)

    def __repr__(self) -> str:
        return "Prefix(%r, game_launcher=%r)" % (self.path, self.game_launcher)

    @property
    def exists(self) -> bool:
        return is_prefix(self.path)


def is_prefix(path: str) -> bool:
    return os.path.isfile(os.path.join(path, "system.reg"))


def prefix_inside(folder: str) -> Optional[str]:
    """The prefix that a folder stands for: itself, or its pfx subfolder
    (Proton's layout, which Lutris and Heroic use too)."""
    if is_prefix(folder):
        return folder
    inner = os.path.join(folder, "pfx")
    return inner if is_prefix(inner) else None


def prefixes_in(folder: str) -> Iterator[Tuple[str, str]]:
    """(name, prefix) for each folder in folder that is a prefix or keeps
    one in its pfx folder."""
    for name in listdir(folder):
        path = prefix_inside(os.path.join(folder, name))
        if path is not None:
            yield name, path


def update_stamp(path: str) -> Optional[str]:
    """What the prefix's .update-timestamp says, read as Wine reads it: the
    modification time of the wine.inf of the Wine that last set the prefix
    up (decimal seconds, "0" for anything else), "disable" when the file
    begins with that word (Wine then never updates the prefix), or None
    without the file (then any Wine updates it)."""
    try:
        with open(os.path.join(path, ".update-timestamp"), "rb") as file:
            head = file.read(99)
    except FileNotFoundError:
        return None
    except OSError:
        return "disable"  # Wine leaves a prefix alone whose file it cannot open
    if head.startswith(b"disable"):
        return "disable"
    # As strtoul reads it: white space, a sign, then the digits up to the
    # first other character.
    text = head.decode("ascii", "replace").lstrip(" \t\r\n\v\f")
    if text.startswith("+"):
        text = text[1:]
    digits = ""
    for c in text:
        if not "0" <= c <= "9":
            break
        digits += c
    return str(int(digits)) if digits else "0"


def architecture(files: RegistryFiles) -> Optional[str]:
    """"win32" or "win64", as the wineserver reads the prefix's system.reg;
    None where there is none to read."""
    try:
        head = files.head("system.reg")
    except OSError:
        return None
    return wine_registry.arch_in(head) if head is not None else None


def holds_marquell(files: RegistryFiles) -> bool:
    """Whether the prefix's user.reg holds Marquell's key; an OSError where
    it cannot be read."""
    data = files.data("user.reg")
    return data is not None and wine_registry.has_key(data, MARQUELL_KEY)


def unusable(files: RegistryFiles) -> Optional[str]:
    """Why Wine must not be started in the prefix of these registry files,
    in words for the player, or None.
    - A registry file that Wine cannot read: Wine would start with an empty
      registry there, and write it over the file when it ends.
    - A prefix of another user's: Wine runs only in prefixes of one's own
      (it says "is not owned by you" and ends)."""
    path = files.path
    try:
        owner = os.stat(path).st_uid
    except FileNotFoundError:
        return None  # a new prefix
    except OSError as error:
        return _("The Wine prefix %(prefix)s cannot be used: its folder cannot be read (%(error)s). Nothing was "
                 "started.") % {"prefix": path, "error": error.strerror}
    if owner != os.getuid():
        import pwd  # only for this message

        try:
            return _("The Wine prefix %(prefix)s cannot be used: it belongs to the user %(user)s, and Wine runs only "
                     "in a prefix of your own. Nothing was started.") % {"prefix": path,
                                                                         "user": pwd.getpwuid(owner).pw_name}
        except KeyError:
            return _("The Wine prefix %(prefix)s cannot be used: it belongs to the user with id %(uid)d, and Wine "
                     "runs only in a prefix of your own. Nothing was started.") % {"prefix": path, "uid": owner}
    # Read as the rest of the start wants them: user.reg whole (the search,
    # the preparation), the others' heads (system.reg's architecture).
    for name, read in (("system.reg", files.head), ("user.reg", files.data), ("userdef.reg", files.head)):
        try:
            read(name)
        except OSError as error:
            return _("The Wine prefix %(prefix)s cannot be used: its registry file %(file)s cannot be read "
                     "(%(error)s). Wine would start there with an empty registry and write it over the prefix's own, "
                     "and every setting in it would be lost, so nothing was started. Give your user the right to "
                     "read and write the prefix (for example: sudo chown -R \"$USER\" %(quoted)s), then run this "
                     "again.") % {"prefix": path, "file": files.file(name), "error": error.strerror,
                                  "quoted": quote(path)}
    return None
