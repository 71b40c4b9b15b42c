"""What --add-to-menu writes for the current user and --remove-from-menu
takes out: the desktop entry, in the data folder's applications/, and the
program's icon in each size the release has it (icons/, drawn from the
executables' own at release time), in the user's hicolor icon theme.

The entry records the icon files it wrote and the folders it made, so that
removing it takes out exactly those, and an entry or icon of that name that
it did not write is left alone."""

from __future__ import annotations

import os

from .. import release
from ..host import write_whole
from ..player.commands import launcher_command
from ..player.language import _, sentences
from ..formats import desktop_entry
from .folders import why_it_does_not_last

TYPE_CHECKING = False  # type names for checkers only: see the package's notes
if TYPE_CHECKING:
    from typing import Dict, List, Optional, Tuple

    from ..host import Home
    from ..player.messages import Messages

ENTRY_POINT = "marquell-config"
NAME = "marquell-config"  # of the entry (NAME.desktop) and of the icon
TITLE = "MarquellConfig"
TITLE_JA = "Marquellﾚｼﾞｽﾄﾘ操作ﾂｰﾙ"  # the dialog's own title
ICONS_KEY = "X-MarquellConfig-Icons"
FOLDERS_KEY = "X-MarquellConfig-Folders"
# The mode that freedesktop.org's rules give a base folder that has to be made.
FOLDER_MODE = 0o700


def entry_text(launcher: str, icons: List[str], folders: List[str]) -> str:
    """The desktop entry that starts launcher, the entry point, through sh,
    as its run bits may be missing (a tool that unpacked the zip dropped
    them, or the drive allows no programs) and sh needs none."""
    escape = desktop_entry.string
    return desktop_entry.text([
        ("Type", "Application"),
        # The newest version that Debian 12's desktop-file-validate knows;
        # the entry uses nothing that came later.
        ("Version", "1.4"),
        # One name in every language: the one that the players' guides
        # tell them to tick in Steam's list of programs ("Add a Non-Steam
        # Game"), and that Steam's library then shows; the dialog's own
        # title is the kind of program it is.
        ("Name", TITLE),
        ("GenericName", "Marquell settings"),
        ("GenericName[ja]", escape(TITLE_JA)),
        ("Comment", "Change the start-up settings of Marquell (full screen, graphics, sound), under Wine"),
        ("Comment[ja]", escape("Marquellの起動時の設定（フルスクリーン、グラフィック、サウンド）をWineで変更します")),
        ("Keywords", desktop_entry.string_list(["Marquell", "settings", "Wine", "registry"])),
        ("Keywords[ja]", desktop_entry.string_list(["Marquell", "設定", "レジストリ"])),
        ("Icon", NAME),
        ("Exec", desktop_entry.exec_line(["/bin/sh", launcher])),
        ("Terminal", "false"),
        # A game's tool and a settings editor: both menus list it.
        ("Categories", desktop_entry.string_list(["Game", "Settings"])),
        (ICONS_KEY, desktop_entry.string_list(icons)),
        (FOLDERS_KEY, desktop_entry.string_list(folders)),
    ])


def release_icons(release: str) -> List[Tuple[str, str]]:
    """The release's icon files: (path below icons/, the file) for each."""
    theme = os.path.join(release, "icons", "hicolor")
    found = []
    for size in sorted(os.listdir(theme)) if os.path.isdir(theme) else []:
        relative = os.path.join("hicolor", size, "apps", NAME + ".png")
        if os.path.isfile(os.path.join(release, "icons", relative)):
            found.append((relative, os.path.join(release, "icons", relative)))
    return found


def _unfit_for_an_entry(path: str) -> Optional[str]:
    """Why path cannot stand in a desktop entry, which is UTF-8 text whose
    string values hold no control characters but the escaped \\n, \\t and
    \\r."""
    try:
        path.encode("utf-8")
    except UnicodeEncodeError:
        return _("Its path %(path)r is not UTF-8 text, which a desktop entry must be.") % {"path": path}
    if any(ord(character) < 32 and character not in "\n\t\r" or character == "\x7f" for character in path):
        return _("Its path %(path)r holds a control character, which a desktop entry cannot hold.") % {"path": path}
    return None


def _read(path: str) -> Optional[Dict[str, str]]:
    """The keys of the entry at path; None when there is none, and no keys
    when it cannot be read (so it counts as not written here)."""
    try:
        with open(path, encoding="utf-8", errors="replace") as file:
            return desktop_entry.read(file.read())
    except FileNotFoundError:
        return None
    except OSError:
        return {}


def _written_here(keys: Dict[str, str]) -> bool:
    return ICONS_KEY in keys and FOLDERS_KEY in keys


def _recorded(keys: Optional[Dict[str, str]], key: str) -> List[str]:
    return desktop_entry.unescape_list(keys.get(key, "")) if keys else []


def _same_content(path: str, content: bytes) -> bool:
    with open(path, "rb") as file:
        return file.read() == content


def _make_folders(folder: str) -> List[str]:
    """Makes folder and the folders above it that are missing; those it
    made, from the top."""
    missing = []
    while not os.path.isdir(folder):
        missing.append(folder)
        parent = os.path.dirname(folder)
        if parent == folder:
            break
        folder = parent
    for made in reversed(missing):
        os.mkdir(made, FOLDER_MODE)
    return list(reversed(missing))


def _undo(files: List[str], folders: List[str]) -> None:
    for path in files:
        try:
            os.remove(path)
        except OSError:
            pass
    for folder in reversed(folders):
        try:
            os.rmdir(folder)
        except OSError:
            pass


def _touch_theme(data: str) -> None:
    """Icon caches look again at a theme whose top folder changed (freedesktop.org's
    icon theme rules, their implementation notes)."""
    theme = os.path.join(data, "icons", "hicolor")
    if os.path.isdir(theme):
        os.utime(theme)


def add(env: Dict[str, str], home: Home, messages: Messages) -> int:
    folder = os.path.realpath(release.FOLDER)
    launcher = os.path.join(folder, ENTRY_POINT)
    unpack = _("Unpack the zip into a folder of its own first (for example ~/Games/MarquellConfig), then run "
               "%(entry_point)s --add-to-menu from there. Nothing was written.") % {"entry_point": ENTRY_POINT}
    if not os.path.isfile(launcher):
        messages.refuse(sentences(_("The launcher's entry point %(launcher)s is missing.") % {"launcher": launcher},
                                  unpack))
        return 1
    passing = why_it_does_not_last([folder], env, home)
    if passing is not None:
        messages.refuse(sentences(_("The launcher cannot be added to the menu from here."), passing,
                                  _("The menu entry would soon start nothing."), unpack))
        return 1
    unfit = _unfit_for_an_entry(launcher)
    if unfit is not None:
        messages.refuse(sentences(_("The launcher cannot be added to the menu from here."), unfit,
                                  _("Move the folder to one whose name has none. Nothing was written.")))
        return 1
    icons = release_icons(folder)
    if not icons:
        messages.refuse(sentences(_("The program's icons (icons/ beside the launcher) are missing."), unpack))
        return 1

    data = home.data
    entry = os.path.join(data, "applications", NAME + ".desktop")
    old = _read(entry)
    if old is not None and not _written_here(old):
        messages.refuse(_("%(entry)s is there already, and %(entry_point)s --add-to-menu did not write it; it was "
                          "left as it is. Nothing was written.") % {"entry": entry, "entry_point": ENTRY_POINT})
        return 1
    ours = _recorded(old, ICONS_KEY)
    made = _recorded(old, FOLDERS_KEY)  # by an earlier --add-to-menu
    contents = []
    for relative, source in icons:
        with open(source, "rb") as file:
            content = file.read()
        target = os.path.join(data, "icons", relative)
        if os.path.exists(target) and target not in ours and not _same_content(target, content):
            messages.refuse(_("The icon %(icon)s is there already, and %(entry_point)s --add-to-menu did not write it; "
                              "it was left as it is. Nothing was written.") % {"icon": target,
                                                                               "entry_point": ENTRY_POINT})
            return 1
        contents.append((target, content))

    wrote: List[str] = []
    new_folders: List[str] = []
    try:
        for target, content in contents:
            new_folders += _make_folders(os.path.dirname(target))
            if target in ours or not os.path.exists(target):
                write_whole(target, content, 0o644)
                wrote.append(target)
        new_folders += _make_folders(os.path.dirname(entry))
        write_whole(entry, entry_text(launcher, list(dict.fromkeys(ours + wrote)), made + new_folders).encode("utf-8"),
                    0o644)
    except OSError as error:
        _undo([path for path in wrote if path not in ours], new_folders)
        messages.refuse(_("Could not write the menu entry: %(error)s. Nothing was left written.") % {"error": error})
        return 1
    _touch_theme(data)
    values = {"title": TITLE, "entry": entry, "launcher": launcher, "icons": _(", ").join(wrote),
              "command": launcher_command(launcher)}
    messages.tell((_("Added %(title)s to your desktop's menu: wrote %(entry)s, which starts %(launcher)s, and the "
                     "icon %(icons)s. To take it out again: %(command)s --remove-from-menu") if wrote else
                   _("Added %(title)s to your desktop's menu: wrote %(entry)s, which starts %(launcher)s; its icon "
                     "was there already. To take it out again: %(command)s --remove-from-menu")) % values)
    return 0


def remove(home: Home, messages: Messages) -> int:
    data = home.data
    entry = os.path.join(data, "applications", NAME + ".desktop")
    keys = _read(entry)
    if keys is None:
        messages.tell(_("There is no menu entry of %(title)s to remove (%(entry)s is not there); nothing was "
                        "removed.") % {"title": TITLE, "entry": entry})
        return 0
    if not _written_here(keys):
        messages.refuse(_("%(entry)s was not written by %(entry_point)s --add-to-menu; it was left as it is, and "
                          "nothing was removed.") % {"entry": entry, "entry_point": ENTRY_POINT})
        return 1
    removed = [entry]
    try:
        os.remove(entry)
        for icon in _recorded(keys, ICONS_KEY):
            # Only an icon of this program's name, whatever the entry says.
            if os.path.basename(icon) == NAME + ".png" and os.path.isfile(icon):
                os.remove(icon)
                removed.append(icon)
    except OSError as error:
        messages.refuse(_("Could not remove the menu entry: %(error)s.") % {"error": error})
        return 1
    for folder in reversed(_recorded(keys, FOLDERS_KEY)):
        try:
            os.rmdir(folder)  # only while empty: what else is there stays
            removed.append(folder)
        except OSError:
            pass
    _touch_theme(data)
    messages.tell(_("Removed %(title)s from your desktop's menu: deleted %(files)s.") % {
        "title": TITLE, "files": _(", ").join(removed)})
    return 0
