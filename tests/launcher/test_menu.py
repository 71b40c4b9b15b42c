"""--add-to-menu and --remove-from-menu from the unpacked release, started
as a player starts them, each case with a home and a data folder
(XDG_DATA_HOME) of its own: the entry as the desktop reads it and starts
it, its icon, where it goes, what removing leaves, and where it refuses."""

import os
import shutil
import subprocess
import tempfile
import time

import pytest

import homes
import menus
import players
import sealed

CHECKOUT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
ENTRY = os.path.join("applications", "marquell-config.desktop")
ICONS = os.path.join("icons", "hicolor")


@pytest.fixture
def lasting():
    """A folder of this case's own that lasts, as a player's folder of games
    does: the launcher refuses to add itself to the menu from a temporary
    folder, where pytest's own lie. It is made in the checkout's build/ and
    removed after the case."""
    root = os.path.join(CHECKOUT, "build", "menu-tests")
    if os.path.realpath(root).startswith(("/tmp/", "/var/tmp/", "/dev/shm/")):
        pytest.skip("the checkout lies in a temporary folder, from where the launcher rightly refuses")
    os.makedirs(root, exist_ok=True)
    folder = tempfile.mkdtemp(dir=root)
    yield folder
    shutil.rmtree(folder, ignore_errors=True)


def unpacked(release, folder, run_bits=True):
    """The release unpacked into folder (made with its parents): the
    release's own folder there."""
    copy = os.path.join(folder, os.path.basename(release))
    shutil.copytree(release, copy)
    if not run_bits:
        players.without_run_bits(copy)
    return copy


def menu_option(release, option, home, run_bits=True, **extra):
    """The launcher of the release at release started with option, as a
    player types it: (status, output)."""
    command = [players.launcher(release), option] if run_bits else ["sh", players.launcher(release), option]
    return players.start(command, home, **extra)


# Folder names that the Exec line must carry whole.
FOLDER_NAMES = {
    "plain": "MarquellConfig",
    "spaces, a quote and Japanese": "Marquell Config's 設定 フォルダ",
    # As a browser names a second download of the zip, unpacked beside it.
    "a reserved character without a space": "MarquellConfig-1.0(1)",
    "every character the Exec rules reserve, and %": "odd \"double\" `tick` $HOME \\back 100%% #;&|<>*?()~= %f",
    "a tab and a newline": "tab\there\nnext line",
}


@pytest.mark.parametrize("name", sorted(FOLDER_NAMES))
@pytest.mark.parametrize("run_bits", [True, False], ids=["run bits", "no run bits"])
def test_the_entry_is_valid_and_its_command_starts_the_launcher_where_it_lies(release, tmp_path, lasting, machine, wine,
                                                                              name, run_bits):
    folder = unpacked(release, os.path.join(lasting, FOLDER_NAMES[name]), run_bits)
    data = str(tmp_path / "data")
    status, output = menu_option(folder, "--add-to-menu", tmp_path / "home", run_bits, XDG_DATA_HOME=data,
                                 TMPDIR=str(tmp_path))
    entry = os.path.join(data, ENTRY)
    assert status == 0 and "wrote %s" % entry in output, output

    status, complaints = menus.validate(entry)
    assert status == 0 and complaints == [], complaints
    keys = menus.keys(entry)
    assert keys["Type"] == "Application" and keys["Terminal"] == "false"
    # One name in every language, the one that the guides tell the player
    # to tick in Steam's list; the dialog's own title says what it is.
    assert keys["Name"] == "MarquellConfig" and not any(key.startswith("Name[") for key in keys)
    assert keys["GenericName[ja]"] == menus.dialog_title(os.path.join(folder, "MarquellConfig-x64.exe"))
    assert keys["Comment"] and keys["Comment[ja]"] and "Game" in keys["Categories"].split(";")
    assert os.path.isfile(os.path.join(data, ICONS, "32x32", "apps", keys["Icon"] + ".png"))

    # A home without prefixes: the plan answers without starting Wine. (Read
    # whole: a folder's name may hold a newline.)
    status, output = players.start(menus.command(entry) + ["--dry-run"], tmp_path / "player", machine)
    assert status == 0 and "\nprogram: %s\n" % os.path.join(folder, "MarquellConfig-x64.exe") in output, output


@pytest.mark.parametrize("name", ["spaces, a quote and Japanese", "a reserved character without a space",
                                  "a tab and a newline"])
def test_the_launchers_quoting_is_what_tells_its_entry_from_one_left_unquoted(release, tmp_path, lasting, machine,
                                                                              wine, name):
    """The entry that the launcher wrote passes both checks (the validator,
    and a start by the command that GLib takes from it), and the same entry
    with the launcher's path left unquoted fails one or both: so the checks
    see the launcher's quoting."""
    folder = unpacked(release, os.path.join(lasting, FOLDER_NAMES[name]))
    data = str(tmp_path / "data")
    status, output = menu_option(folder, "--add-to-menu", tmp_path / "home", XDG_DATA_HOME=data,
                                 TMPDIR=str(tmp_path))
    assert status == 0, output
    entry = os.path.join(data, ENTRY)
    with open(entry, encoding="utf-8") as file:
        lines = file.read().splitlines()
    raw = "Exec=/bin/sh " + players.launcher(folder).replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
    assert raw not in lines
    program = os.path.join(folder, "MarquellConfig-x64.exe")

    def checked():
        status, complaints = menus.validate(entry)
        try:
            started, output = players.start(menus.command(entry) + ["--dry-run"], tmp_path / "player", machine)
        except menus.GLib.Error:  # its quotes do not pair
            started, output = None, ""
        return status == 0 and complaints == [], started == 0 and "\nprogram: %s\n" % program in output

    assert checked() == (True, True)
    with open(entry, "w", encoding="utf-8") as file:
        file.write("\n".join(raw if line.startswith("Exec=") else line for line in lines) + "\n")
    assert checked() != (True, True)


def test_started_from_the_menu_it_talks_in_the_desktops_dialogs(release, tmp_path, lasting, machine):
    """gio launches the entry as GNOME's menu does, with no terminal; the
    desktop's dialog tool is a stand-in that records what it was asked."""
    if not os.environ.get("DISPLAY"):
        pytest.skip("needs a display")
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    data = str(tmp_path / "data")
    status, output = players.start([players.launcher(folder), "--add-to-menu"], tmp_path / "home", machine,
                                   XDG_DATA_HOME=data, TMPDIR=str(tmp_path), MARQUELL_MESSAGES=None)
    assert status == 0, output
    (told,) = zenity.shown()
    assert told.kind == "info" and os.path.join(data, ENTRY) in told.text

    # A refusal that needs no prefix: WINEPREFIX not a full path.
    launched = subprocess.run([sealed.this_machines("gio"), "launch", os.path.join(data, ENTRY)],
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
                              env=players.environment(tmp_path / "home", machine, MARQUELL_MESSAGES=None,
                                                      WINEPREFIX="relative/prefix"))
    assert launched.returncode == 0, launched.stdout
    deadline = time.monotonic() + players.QUICK
    while len(zenity.calls()) < 2 and time.monotonic() < deadline:
        time.sleep(0.1)
    shown = zenity.shown()[1:]
    assert shown, "the launcher that gio started showed nothing within %d s" % players.QUICK
    assert shown[0].kind == "error" and "WINEPREFIX must name the prefix by its full path" in shown[0].text


def test_its_icon_files_are_the_programs_icon_as_png(release, tmp_path, lasting):
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    data = str(tmp_path / "data")
    status, output = menu_option(folder, "--add-to-menu", tmp_path / "home", XDG_DATA_HOME=data,
                                 TMPDIR=str(tmp_path))
    assert status == 0, output
    written = {}
    for size in os.listdir(os.path.join(data, ICONS)):
        icon = os.path.join(data, ICONS, size, "apps", "marquell-config.png")
        assert icon in output
        written[size] = menus.png_pixels(icon)
    for exe in ("MarquellConfig-x64.exe", "MarquellConfig-x86.exe"):
        carried = menus.program_icon(os.path.join(folder, exe))
        assert {"%dx%d" % size: (size, pixels) for size, pixels in carried.items()} == written


@pytest.mark.parametrize("value, where", [
    ("{tmp}/data", "{tmp}/data"),
    (None, "{home}/.local/share"),
    ("", "{home}/.local/share"),
    ("relative/data", "{home}/.local/share"),  # a relative path counts for nothing
], ids=["set", "unset", "empty", "relative"])
def test_it_follows_xdg_data_home(release, tmp_path, lasting, value, where):
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    home, cwd = tmp_path / "home", tmp_path / "cwd"
    home.mkdir()
    cwd.mkdir()
    places = {"tmp": str(tmp_path), "home": str(home)}
    expected = where.format(**places)
    for option in ("--add-to-menu", "--remove-from-menu"):
        status, output = players.start([players.launcher(folder), option], home, cwd=str(cwd),
                                       XDG_DATA_HOME=value and value.format(**places), TMPDIR=str(tmp_path))
        assert status == 0, output
        assert os.path.join(expected, ENTRY) in output
        if option == "--add-to-menu":
            assert os.path.isfile(os.path.join(expected, ENTRY))
            assert os.listdir(str(cwd)) == []
            elsewhere = [str(tmp_path / "data"), str(home / ".local" / "share")]
            assert not [other for other in elsewhere if other != expected and os.path.exists(other)]
    assert not os.path.exists(os.path.join(expected, ENTRY))


def others_entry(data):
    """Another program's entry and icon in the folders that the menu entry
    shares."""
    for path, content in ((ENTRY.replace("marquell-config", "other"), b"[Desktop Entry]\nType=Application\n"),
                          (os.path.join(ICONS, "32x32", "apps", "other.png"), b"\x89PNG other"),
                          (os.path.join(ICONS, "index.theme"), b"[Icon Theme]\nName=Hicolor\n")):
        os.makedirs(os.path.dirname(os.path.join(data, path)), exist_ok=True)
        with open(os.path.join(data, path), "wb") as file:
            file.write(content)


@pytest.mark.parametrize("before", ["an empty home", "the folders there, with another program's files"])
def test_removing_leaves_the_folders_as_they_were(release, tmp_path, lasting, before):
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    home = tmp_path / "home"
    home.mkdir()
    data = str(home / ".local" / "share")
    if "another" in before:
        others_entry(data)
    as_it_was = menus.tree(str(home))
    for option in ("--add-to-menu", "--add-to-menu", "--remove-from-menu"):
        status, output = menu_option(folder, option, home, TMPDIR=str(tmp_path))
        assert status == 0, output
    assert "Removed MarquellConfig from your desktop's menu" in output
    assert menus.tree(players.without_its_cache(home)) == as_it_was
    status, output = menu_option(folder, "--remove-from-menu", home, TMPDIR=str(tmp_path))
    assert status == 0 and "nothing was removed" in output
    assert menus.tree(players.without_its_cache(home)) == as_it_was


@pytest.mark.parametrize("theirs", [ENTRY, os.path.join(ICONS, "32x32", "apps", "marquell-config.png")],
                         ids=["an entry", "an icon"])
def test_what_it_did_not_write_it_leaves_alone(release, tmp_path, lasting, theirs):
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    home = tmp_path / "home"
    data = home / ".local" / "share"
    (data / theirs).parent.mkdir(parents=True)
    (data / theirs).write_bytes(b"[Desktop Entry]\nType=Application\nName=Mine\nExec=mine\n")
    as_it_was = menus.tree(str(home))
    status, output = menu_option(folder, "--add-to-menu", home, TMPDIR=str(tmp_path))
    assert status == 1 and "did not write it" in output and "Nothing was written." in output
    assert menus.tree(players.without_its_cache(home)) == as_it_was
    status, output = menu_option(folder, "--remove-from-menu", home, TMPDIR=str(tmp_path))
    if theirs == ENTRY:
        assert status == 1 and "was not written by" in output and "nothing was removed" in output, output
    else:  # no entry of its own to remove, and the icon not its own either
        assert status == 0 and "nothing was removed" in output, output
    assert menus.tree(players.without_its_cache(home)) == as_it_was


# Where the release may lie that does not last: (the folder, below
# {lasting}, {home} or a system's folder of temporary files, the variables
# that make it so, and links {link: its target} made first).
SYSTEMS_TEMPORARY_FOLDERS = ("/tmp", "/var/tmp", "/dev/shm")
PASSING = {
    "/tmp": ("/tmp", {}, {}),
    "/var/tmp": ("/var/tmp", {}, {}),
    "/dev/shm": ("/dev/shm", {}, {}),
    "TMPDIR": ("{lasting}/scratch/x", {"TMPDIR": "{lasting}/scratch"}, {}),
    "the run-time folder": ("{lasting}/run/gvfs/archive", {"XDG_RUNTIME_DIR": "{lasting}/run"}, {}),
    "XDG_CACHE_HOME": ("{lasting}/cache/kioexec/krun", {"XDG_CACHE_HOME": "{lasting}/cache"}, {}),
    "~/.cache": ("{home}/.cache/kioexec/krun", {}, {}),
    # The cache on another drive: the launcher's real folder is there.
    "~/.cache, a link to another drive": ("{lasting}/drive/cache/kioexec/krun", {},
                                          {"{home}/.cache": "{lasting}/drive/cache"}),
    "File Roller's scratch in the home": ("{home}/.fr-Ab12Cd", {}, {}),
}


@pytest.mark.parametrize("place", sorted(PASSING))
def test_from_a_folder_that_does_not_last_it_refuses_and_writes_nothing(release, tmp_path, lasting, place):
    where, variables, links = PASSING[place]
    home = os.path.join(lasting, "home")
    os.makedirs(home)
    if where in SYSTEMS_TEMPORARY_FOLDERS:
        where = tempfile.mkdtemp(dir=where)
    places = {"lasting": lasting, "home": home}
    for link, target in links.items():
        os.makedirs(target.format(**places))
        os.symlink(target.format(**places), link.format(**places))
    try:
        folder = unpacked(release, where.format(**places))
        extra = {name: value.format(**places) for name, value in variables.items()}
        extra.setdefault("TMPDIR", str(tmp_path))
        as_it_was = menus.tree(home, leaving_out=folder)
        status, output = menu_option(folder, "--add-to-menu", home, XDG_DATA_HOME=str(tmp_path / "data"), **extra)
    finally:
        if place in SYSTEMS_TEMPORARY_FOLDERS:
            shutil.rmtree(where)
    assert status == 1, output
    assert "does not last" in output and "Unpack the zip into a folder of its own" in output
    assert "Nothing was written." in output
    assert not (tmp_path / "data").exists()
    assert menus.tree(players.without_its_cache(home), leaving_out=folder) == as_it_was


@pytest.mark.parametrize("guide, tick", [("README.md", "Tick %s in the list of your programs"),
                                         ("README.ja.md", "プログラムの一覧で%sにチェックを入れ")])
def test_the_guides_tell_the_player_to_tick_the_entrys_name_in_steams_list(release, tmp_path, lasting, guide, tick):
    """Steam's "Add a Non-Steam Game" lists the desktop's entries by their
    names: the one that the players' guides name is the entry's."""
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig-1.0"))
    data = str(tmp_path / "data")
    status, output = menu_option(folder, "--add-to-menu", tmp_path / "home", True, XDG_DATA_HOME=data,
                                 TMPDIR=str(tmp_path))
    assert status == 0, output
    name = menus.keys(os.path.join(data, ENTRY))["Name"]
    with open(os.path.join(folder, guide), encoding="utf-8") as file:
        assert tick % name in " ".join(file.read().split())


@pytest.mark.parametrize("guide", ["README.md", "README.ja.md"])
def test_the_steam_decks_step_in_the_guides_adds_it_to_the_menu_as_written(release, tmp_path, lasting, guide):
    """The commands of the guides' third Steam Deck step, typed into a
    terminal that opens in the home, after the zip was unpacked into the
    folder that the step before names (by an archive tool that may drop
    the run bits)."""
    home = os.path.join(lasting, "home")
    folder = unpacked(release, os.path.join(home, "Games", "MarquellConfig"), run_bits=False)
    with open(os.path.join(folder, guide), encoding="utf-8") as file:
        lines = file.read().splitlines()
    step = next(index for index, line in enumerate(lines) if line.startswith("3. ") and "Konsole" in line)
    typed = []
    for line in lines[step + 1 :]:
        if line[:1].isdigit():
            break  # the next step
        if line.startswith(" " * 7):  # the step's block of commands
            typed.append(line.strip())
    assert typed, "no commands in the step"
    status, output = players.start(["sh", "-c", "\n".join(typed)], home, TMPDIR=str(tmp_path), cwd=home)
    assert status == 0, output
    entry = os.path.join(home, ".local", "share", ENTRY)
    assert menus.command(entry)[-1] == players.launcher(folder), output


# Places whose names only begin like those of folders that do not last (in
# PASSING's form, {root}: a folder made at the file system's root).
BEGINS_LIKE = {
    "/tmp and more": ("{root}/MarquellConfig", {}),
    "~/.cache and more": ("{home}/.cache2/MarquellConfig", {}),
    "TMPDIR and more": ("{lasting}/scratch2/MarquellConfig", {"TMPDIR": "{lasting}/scratch"}),
    "the run-time folder and more": ("{lasting}/run2/MarquellConfig", {"XDG_RUNTIME_DIR": "{lasting}/run"}),
    "longer than File Roller's scratch": ("{home}/.fr-Ab12Cd3/MarquellConfig", {}),
}


@pytest.mark.parametrize("place", sorted(BEGINS_LIKE))
def test_from_a_folder_whose_name_only_begins_like_a_passing_one_it_adds_itself(release, tmp_path, lasting, place):
    where, variables = BEGINS_LIKE[place]
    home = os.path.join(lasting, "home")
    os.makedirs(home)
    root = None
    if "{root}" in where:
        if not os.access("/", os.W_OK):
            pytest.skip("needs a folder at the file system's root, which only root may make")
        root = tempfile.mkdtemp(prefix="tmp", dir="/")
    places = {"lasting": lasting, "home": home, "root": root}
    try:
        folder = unpacked(release, where.format(**places))
        extra = {name: value.format(**places) for name, value in variables.items()}
        extra.setdefault("TMPDIR", str(tmp_path))
        status, output = menu_option(folder, "--add-to-menu", home, XDG_DATA_HOME=str(tmp_path / "data"), **extra)
    finally:
        if root:
            shutil.rmtree(root)
    assert status == 0 and "which starts %s" % players.launcher(folder) in output, output
    assert os.path.isfile(str(tmp_path / "data" / ENTRY))


def test_the_folders_it_makes_are_the_players_alone(release, tmp_path, lasting):
    """As the XDG base folders' rules make a missing one (mode 0700); those
    that were there keep theirs."""
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    home = tmp_path / "home"
    (home / ".local").mkdir(parents=True)
    os.chmod(str(home / ".local"), 0o755)
    before = menus.tree(str(home))
    umask = os.umask(0o022)  # the usual one, which would leave a folder made without a mode open to all
    try:
        status, output = menu_option(folder, "--add-to-menu", home, TMPDIR=str(tmp_path))
    finally:
        os.umask(umask)
    assert status == 0, output
    made = sorted(path for path, content in menus.tree(players.without_its_cache(home)) - before if content == "folder")
    assert os.path.join(".local", "share", "applications") in made
    assert os.path.join(".local", "share", ICONS, "32x32", "apps") in made
    modes = {path: oct(os.stat(os.path.join(str(home), path)).st_mode & 0o777) for path in made + [".local"]}
    assert modes == dict({path: "0o700" for path in made}, **{".local": "0o755"})


# How a menu editor (alacarte, KDE's) may leave the entry: its Icon, which
# the desktop shows, named otherwise ({home}: the player's home).
EDITED_ICONS = {
    "another program's icon of the theme": "other",
    "a picture of the player's, of the program's icon's name": "{home}/Pictures/marquell-config.png",
}


@pytest.mark.parametrize("edit", sorted(EDITED_ICONS))
def test_removing_an_edited_entry_removes_its_own_files_alone(release, tmp_path, lasting, edit):
    folder = unpacked(release, os.path.join(lasting, "MarquellConfig"))
    home = tmp_path / "home"
    data = str(home / ".local" / "share")
    others_entry(data)
    homes_picture = homes.write(str(home / "Pictures" / "marquell-config.png"), b"\x89PNG the player's own", "wb")
    as_it_was = menus.tree(str(home))
    status, output = menu_option(folder, "--add-to-menu", home, TMPDIR=str(tmp_path))
    assert status == 0, output
    entry = os.path.join(data, ENTRY)
    with open(entry, encoding="utf-8") as file:
        lines = file.read().splitlines()
    assert "Icon=marquell-config" in lines and os.path.isfile(homes_picture)
    icon = EDITED_ICONS[edit].format(home=str(home))
    with open(entry, "w", encoding="utf-8") as file:
        file.write("\n".join("Icon=" + icon if line.startswith("Icon=") else line for line in lines) + "\n")
    status, output = menu_option(folder, "--remove-from-menu", home, TMPDIR=str(tmp_path))
    assert status == 0 and "Removed MarquellConfig from your desktop's menu" in output, output
    assert menus.tree(players.without_its_cache(home)) == as_it_was
