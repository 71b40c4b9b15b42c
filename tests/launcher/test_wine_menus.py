"""The prefixes that only Wine's own menu entries name: the desktop-entry
reader against GLib (as the desktops read entries), the entries that this
machine's Wine writes for an installed program's Start Menu shortcut, and
the form that later Wines write (from Wine's winemenubuilder.c, which this
machine's Wine 8 cannot write)."""

import os
import pwd
import subprocess

import gi
import pytest

import homes
import players
import wine_tools
from marquell_config.formats import desktop_entry

gi.require_version("GLib", "2.0")
from gi.repository import GLib  # noqa: E402


def glib_exec(content):
    """The Exec line of a file's Desktop Entry group as GLib's launchers
    take it apart: the key file's escapes undone, then the shell's
    quoting."""
    file = GLib.KeyFile()
    file.load_from_data(content, len(content.encode("utf-8")), GLib.KeyFileFlags.NONE)
    return GLib.shell_parse_argv(file.get_string("Desktop Entry", "Exec"))[1]


def wine8_exec(prefix, path):
    """An Exec value in the form of Wine 8's menu builder (this machine's
    writes it so): env WINEPREFIX="PREFIX" wine PATH, with the prefix as it
    is and every reserved character of the path escaped by a doubled
    backslash, a backslash by four."""
    escaped = "".join("\\\\\\\\" if c == "\\" else "\\\\" + c if c in " \t\n\"'><~|&;$*?#()`" else c for c in path)
    return 'env WINEPREFIX="%s" wine %s' % (prefix, escaped)


def later_exec(prefix, path):
    """An Exec value in the form of later Wines (winemenubuilder.c's
    write_desktop_entry and escape() on Wine's master branch): env
    "WINEPREFIX=PREFIX" wine "PATH", inside the quotes a backslash by four
    and ", ` and $ by a doubled backslash before them."""
    escaped = "".join("\\\\\\\\" if c == "\\" else "\\\\" + c if c in "\"`$" else c for c in path)
    return 'env "WINEPREFIX=%s" wine "%s"' % (prefix, escaped)


def env_by_its_path(prefix, path):
    """The later form with env named by its full path, as entries that a
    player or another tool wrote may name it."""
    return "/usr/bin/" + later_exec(prefix, path)


PREFIXES = ["/home/player/somewhere", "/home/player/Games/マーク エル/prefix", "/home/player/it's $HOME (copy)"]
PROGRAMS = ["C:\\users\\player\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Marquell\\Marquell.lnk",
            "C:\\Program Files (x86)\\Marquell\\マーク エル.exe", "C:\\Games\\it's \"quoted\" & $cheap; 100%.exe"]


@pytest.mark.parametrize("form", [wine8_exec, later_exec])
@pytest.mark.parametrize("prefix", PREFIXES)
@pytest.mark.parametrize("program", PROGRAMS)
def test_wines_exec_lines_are_taken_apart_as_glib_does(form, prefix, program):
    content = "[Desktop Entry]\nName=Marquell\nExec=%s\nType=Application\n" % form(prefix, program)
    words = desktop_entry.exec_arguments(desktop_entry.read(content)["Exec"])
    assert words == glib_exec(content)
    assert words[:2] == ["env", "WINEPREFIX=" + prefix] and words[3] == program


@pytest.mark.parametrize("value", [
    '"/a b/c" \'single quoted\' back\\\\slash\\\\ space',
    '"inside \\\\"quotes\\\\" \\\\$ \\\\` \\\\\\\\"  tabs\\tand\\nlines',
    "100%% sure %f %U",
    "\\sleading space",
])
def test_exec_lines_of_other_forms_are_taken_apart_as_glib_does(value):
    content = "[Desktop Entry]\nExec=%s\n" % value
    expected = [word.replace("%%", "%") for word in glib_exec(content) if word not in ("%f", "%U")]
    assert desktop_entry.exec_arguments(desktop_entry.read(content)["Exec"]) == expected


def test_groups_keys_and_escapes_are_read_as_glib_reads_them():
    content = ("# a comment\n[Desktop Entry]\nName=Mar\\squell\\tgame\\\\x\nName[ja]=マーク エル\n  \n"
               "Comment = spaced\n[Desktop Action new]\nName=Other\n")
    file = GLib.KeyFile()
    file.load_from_data(content, len(content.encode("utf-8")), GLib.KeyFileFlags.KEEP_TRANSLATIONS)
    groups = desktop_entry.groups(content)
    assert sorted(groups) == sorted(file.get_groups()[0])
    for group, keys in groups.items():
        assert sorted(keys) == sorted(file.get_keys(group)[0])
        for key, value in keys.items():
            assert desktop_entry.unescape(value) == file.get_string(group, key)


def test_a_quote_that_does_not_end_is_no_command():
    with pytest.raises(desktop_entry.FormatError):
        desktop_entry.exec_arguments('env "WINEPREFIX=/a wine')


def menu_entry(data, relative, exec_value, name="Marquell"):
    """A menu entry of Wine's in the data folder data."""
    return homes.write(os.path.join(data, "applications", "wine", relative),
                       "[Desktop Entry]\nName=%s\nExec=%s\nType=Application\nStartupNotify=true\n" % (name, exec_value))


@pytest.mark.parametrize("form", [wine8_exec, later_exec, env_by_its_path])
def test_a_prefix_that_only_wines_menu_entries_name_is_found_with_the_programs_name(tmp_path, sketch, plain_prefix,
                                                                                     form):
    home = tmp_path / "home"
    prefix = sketch(str(tmp_path / "elsewhere" / "it's mine $1"))
    other = sketch(str(tmp_path / "elsewhere" / "no settings"), source=plain_prefix)
    data = str(home / ".local" / "share")
    menu_entry(data, "Programs/Marquell/Marquell.desktop", form(prefix, PROGRAMS[0]), name="Marquell (Steam版)")
    menu_entry(data, "Programs/Other.desktop", form(other, PROGRAMS[1]))
    menu_entry(data, "Programs/Tools/Notepad.desktop", form(str(tmp_path / "not a prefix"), "C:\\x.exe"))
    menu_entry(data, "Programs/Plain.desktop", "wine C:\\\\\\\\x.exe")  # no prefix named: ~/.wine
    menu_entry(data, "Programs/Relative.desktop", form("relative/prefix", "C:\\x.exe"))
    found = homes.catalogue(home).search()
    assert [(found.path, found.game_launcher, found.title) for found in found.prefixes] == [
        (prefix, None, "Marquell (Steam版)")]


def test_an_entry_in_xdg_data_home_names_it_too(tmp_path, sketch):
    home = tmp_path / "home"
    prefix = sketch(str(tmp_path / "elsewhere" / "prefix"))
    menu_entry(str(tmp_path / "data"), "Programs/Marquell.desktop", later_exec(prefix, PROGRAMS[1]))
    assert [found.path for found in homes.catalogue(home).search().prefixes] == []
    found = homes.catalogue(home, XDG_DATA_HOME=str(tmp_path / "data")).search().prefixes
    assert [prefix.path for prefix in found] == [prefix]


SHORTCUT = """Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
folder = WScript.Arguments(0) & "\\Marquell"
If Not fso.FolderExists(folder) Then fso.CreateFolder(folder)
Set link = shell.CreateShortcut(folder & "\\Marquell Launcher.lnk")
link.TargetPath = "C:\\windows\\notepad.exe"
link.WorkingDirectory = "C:\\windows"
link.Save
"""


def test_the_entry_that_this_machines_wine_writes_names_the_prefix(release, tmp_path, prefix_copy, machine):
    """An installer's shortcut in the Start Menu, made through Wine's own
    shell (WScript.Shell's CreateShortcut), from which Wine's menu builder
    writes the entry; the prefix lies outside every folder the launcher
    knows, its name with a space, a quote and a dollar sign."""
    home = tmp_path / "home"
    prefix = str(tmp_path / "somewhere else" / "Marquell's $prefix")
    os.makedirs(os.path.dirname(prefix))
    os.rename(prefix_copy("settings64"), prefix)
    script = tmp_path / "shortcut.vbs"
    script.write_text(SHORTCUT)
    programs = "C:\\users\\%s\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs" % pwd.getpwuid(os.getuid()).pw_name
    env = wine_tools.environment(prefix, HOME=str(home), XDG_CURRENT_DESKTOP="GNOME")
    env.pop("XDG_DATA_HOME", None)
    try:
        subprocess.run(["wine", "cscript.exe", "Z:" + str(script).replace("/", "\\"), programs], env=env, check=True,
                       timeout=wine_tools.TIMEOUT, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The menu builder runs on its own after the shortcut is saved.
        subprocess.run(["wineserver", "-w"], env=env, timeout=wine_tools.TIMEOUT)
    finally:
        wine_tools.stop(prefix)
    entries = [os.path.join(folder, name) for folder, _, names in os.walk(str(home / ".local" / "share" / "applications"))
               for name in names if name.endswith(".desktop")]
    assert entries, "Wine's menu builder wrote no entry"
    with open(entries[0], encoding="utf-8") as file:
        written = file.read()
    assert glib_exec(written)[:2] == ["env", "WINEPREFIX=" + prefix]
    status, plan, output = players.dry_run(release, home, machine.has("wine"))
    assert status == 0, output
    assert plan["prefix"] == prefix and "prefix found as: the one prefix that holds Marquell's settings" in output
