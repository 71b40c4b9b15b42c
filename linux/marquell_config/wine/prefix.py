"""Wine prefixes: what is known of one, and what its folder tells."""

from __future__ import annotations

import os

from ..files import read_head
from ..formats import wine_registry
from ..host import listdir
from ..player.commands import quote
from ..player.language import _, sentences

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Any, Iterator, List, Optional, Sequence, Tuple

    from .registry_files import RegistryFiles


# The key of Marquell's settings, relative to HKEY_CURRENT_USER, and the
# keys that hold them.
MARQUELL_KEY = "Software\\Tessaline\\Marquell"
MARQUELL_KEYS = (MARQUELL_KEY, MARQUELL_KEY + "\\Startup")


# What a prefix of plain Wine is (Prefix.keeper).
DEFAULT, WINETRICKS, MENU_ENTRY = "Wine's default prefix", "winetricks", "a menu entry of Wine's"
HOME_SEARCH = "found by searching the home"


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
    keeper: for a prefix of plain Wine, what it is to the player: Wine's
    default prefix (DEFAULT), one of winetricks' (WINETRICKS), one that a
    menu entry of Wine's names (MENU_ENTRY), one that no rule led to, only
    the search of the home (HOME_SEARCH: nobody is known to keep it); None
    for any other.

    A source makes it; what is learnt later makes a changed copy."""

    def __init__(self, path: str, game_launcher: Optional[str] = None, title: Optional[str] = None,
                 wanted_builds: Sequence[str] = (), origin: Optional[str] = None, keeper: Optional[str] = None) -> None:
        self.path = path
        self.game_launcher = game_launcher
        self.title = title
        self.wanted_builds: List[str] = list(wanted_builds)
        self.origin = origin
        self.keeper = keeper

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
        head = read_head(os.path.join(path, ".update-timestamp"), 99)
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


def holds_settings(files: RegistryFiles) -> bool:
    """Whether Marquell's keys in the prefix's user.reg hold a value: a
    setting, not only the keys, which the dialog makes when it opens (and a
    game may make when it starts) before anything is stored in them."""
    text = files.text("user.reg")
    if text is None:
        return False
    try:
        registry = wine_registry.parse_saved(text, wanted=MARQUELL_KEYS)
    except wine_registry.FormatError:
        return False
    return any(key is not None and key.values for key in map(registry.key, MARQUELL_KEYS))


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
            return sentences(_(
                "The Wine prefix %(prefix)s cannot be used: its registry file %(file)s cannot be read (%(error)s). "
                "Wine would start there with an empty registry and write it over the prefix's own, and every setting "
                "in it would be lost, so nothing was started.") % {"prefix": path, "file": files.file(name),
                                                                   "error": error.strerror},
                access_advice(files.file(name)))
    return None


def access_advice(file: str) -> str:
    """What gives the player the right to read and write a registry file of
    a prefix (file) again, in a sentence for the player (its command on a
    line of its own, to copy): chmod where the
    file and the prefix's folder are their own and a mode forbids it, chown
    where another user owns one (as after a Wine started with sudo)."""
    prefix = os.path.dirname(file)
    commands = []
    for path, needed, rights in ((prefix, 0o700, "u+rwx"), (file, 0o600, "u+rw")):
        try:
            info = os.stat(path)
        except OSError:
            break  # (the file, in a folder that cannot be opened: said of the folder)
        if info.st_uid != os.getuid():
            import pwd  # only for this message

            try:
                owner = pwd.getpwuid(info.st_uid).pw_name
            except KeyError:
                owner = str(info.st_uid)
            return _("%(path)s belongs to the user %(user)s; make the prefix yours again with:\n"
                     "    sudo chown -R \"$USER\" %(prefix)s") % {"path": path, "user": owner, "prefix": quote(prefix)}
        if info.st_mode & needed != needed:
            commands.append("chmod %s %s" % (rights, quote(path)))
    if commands:
        return _("%(file)s is yours, but its permissions (or its folder's) do not let you read and write it; give "
                 "yourself the right again with:\n    %(command)s") % {"file": file, "command": " && ".join(commands)}
    return _("Give your user the right to read and write the prefix's files, then start this again.")
