"""The launcher's entry point, from the unpacked release as a player starts
it: its arguments, however it is started (a relative path, through links,
through sh where the run bits are lost, from a folder whose name holds
spaces and quotes), the commands it prints for the player to copy, and the
Pythons it runs on or says it needs."""

import ast
import glob
import os
import random
import shlex
import shutil
import subprocess

import pytest

import players


def test_help_and_unknown_arguments(release, tmp_path):
    status, output = players.start([players.launcher(release), "--help"], tmp_path)
    assert status == 0 and output.startswith("Usage: marquell-config")
    status, output = players.start([players.launcher(release), "--frobnicate"], tmp_path)
    assert status == 2 and "unknown arguments: --frobnicate" in output
    assert os.listdir(players.without_its_cache(tmp_path)) == []


@pytest.mark.parametrize("seed", range(3))
def test_words_are_quoted_for_the_shell_as_shlex_quotes_them(seed):
    from marquell_config.player.commands import quote

    pick = random.Random(seed)
    characters = "aZ09_@%+=:,./-'\" $`\\\n\t*?[]~#!&;|<>(){}é日"
    words = ["", "'", "''", "a b"] + ["".join(pick.choice(characters) for _ in range(pick.randint(1, 8)))
                                      for _ in range(2000)]
    assert [quote(word) for word in words] == [shlex.quote(word) for word in words]


def test_unpacked_without_run_bits_it_starts_through_sh(release, tmp_path, machine, wine):
    copy = str(tmp_path / "unpacked")
    shutil.copytree(release, copy)
    players.without_run_bits(copy)
    status, plan, output = players.dry_run_command(["sh", players.launcher(copy), "--dry-run"], tmp_path / "home",
                                                   machine)
    assert status == 0, output
    assert plan["program"] == os.path.join(copy, "MarquellConfig-x64.exe")


@pytest.mark.parametrize("quirk", ["a prefix with a 'quote'", "a launcher with a space",
                                   "a launcher with a space, unpacked without run bits"])
def test_the_command_it_prints_for_copying_starts_it_again(release, tmp_path, sketch, machine, wine, quirk):
    home = tmp_path / "home"
    launcher_folder = str(tmp_path / "Marquell Config's folder") if "space" in quirk else release
    if launcher_folder != release:
        shutil.copytree(release, launcher_folder)
    if "run bits" in quirk:
        players.without_run_bits(launcher_folder)
    first = sketch(str(home / "Games" / "Marquell's 'one'"))  # Lutris' place
    sketch(str(home / ".local" / "share" / "wineprefixes" / "other"))  # winetricks': listed after it
    before = players.fingerprint(str(home))
    commands = [[players.launcher(launcher_folder)], ["sh", players.launcher(launcher_folder)]]
    for command in commands[1:] if "run bits" in quirk else commands:
        status, output = players.start(command, home, machine)
        assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output
        assert players.fingerprint(players.without_its_cache(home)) == before
        printed = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
        assert printed, output
        if "run bits" in quirk:
            assert " sh '%s'" % players.launcher(launcher_folder).replace("'", "'\"'\"'") in printed[0]
        status, again = players.start(["sh", "-c", printed[0] + " --dry-run"], home, machine)
        assert status == 0, again
        assert "prefix: %s" % first in again.splitlines()


@pytest.mark.parametrize("started", ["by its full path", "by a relative path", "as sh marquell-config in its folder",
                                     "through a link", "through a relative link to a link",
                                     "from a folder with spaces and quotes"])
def test_the_entry_point_finds_its_folder_however_it_is_started(release, tmp_path, sketch, machine, wine, started):
    """The release's own programs are found where the entry point really
    lies, and the commands it prints name it as it was started."""
    home = tmp_path / "home"
    sketch(str(home / ".wine"))
    sketch(str(home / ".local" / "share" / "wineprefixes" / "other"))  # so that it prints a command
    folder = release
    if "spaces" in started:
        folder = str(tmp_path / "Marquell's \"Config\" folder")
        shutil.copytree(release, folder)
    launcher = players.launcher(folder)
    cwd = str(tmp_path)
    if started == "by a relative path":
        command = [os.path.relpath(launcher, cwd)]
        shown = launcher
    elif started.startswith("as sh"):
        command, cwd, shown = ["sh", "marquell-config"], folder, launcher
    elif "link" in started:
        links = tmp_path / "bin"
        links.mkdir()
        shown = str(links / "marquell-config")
        if "relative" in started:
            os.symlink(launcher, str(links / "first"))
            os.symlink("first", shown)
        else:
            os.symlink(launcher, shown)
        command = [shown]
    else:
        command, shown = [launcher], launcher
    status, output = players.start(command + ["--dry-run"], home, machine, cwd=cwd)
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output, output
    printed = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
    assert len(printed) == 1 and printed[0].endswith(" " + shlex.quote(shown)), printed
    status, output = players.start(["sh", "-c", printed[0] + " --dry-run"], home, machine, cwd=str(tmp_path))
    assert status == 0, output
    program = [line for line in output.splitlines() if line.startswith("program: ")]
    assert program == ["program: " + os.path.join(os.path.realpath(folder), "MarquellConfig-x64.exe")]


@pytest.mark.parametrize("tool", ["zenity", "kdialog"])
def test_without_python_the_entry_point_says_so_in_the_dialog_tool(release, tmp_path, machine, tool):
    machine.lacks("python3")
    machine.desktop = "KDE" if tool == "kdialog" else "GNOME"
    installed = machine.dialog_tool(tool)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "needs Python 3.8 or newer" in output
    (shown,) = installed.shown()
    assert shown.kind == "error" and shown.text.startswith("The launcher needs Python 3.8 or newer (python3)")


def pythons_3_8():
    """The Python 3.8 interpreters of this machine: on the PATH, or where
    pyenv and uv keep the ones they install."""
    found = [shutil.which("python3.8")]
    for root in (os.environ.get("PYENV_ROOT") or os.path.expanduser("~/.pyenv"),
                 os.path.expanduser("~/.local/share/uv/python")):
        found += sorted(glob.glob(os.path.join(root, "*", "*3.8*", "bin", "python3.8")))
        found += sorted(glob.glob(os.path.join(root, "*3.8*", "bin", "python3.8")))
    return [path for path in dict.fromkeys(found) if path and subprocess.run(
        [path, "-c", "import sys; sys.exit(sys.version_info[:2] != (3, 8))"], stdout=subprocess.DEVNULL,
        stderr=subprocess.DEVNULL).returncode == 0]


def test_it_runs_on_python_3_8(release, tmp_path, sketch, machine, wine):
    """Where no Python 3.8 is installed, tools/check-python still checks the
    package against 3.8's library (mypy), and the test below its syntax."""
    interpreters = pythons_3_8()
    if not interpreters:
        pytest.skip("no Python 3.8 here to try it with")
    prefix = sketch(str(tmp_path / "home" / ".wine"))
    for python in interpreters:
        status, output = players.start([python, os.path.join(release, "marquell_config"), "--dry-run"],
                                       tmp_path / "home", machine)
        assert status == 0 and "prefix: %s" % prefix in output, (python, output)


def test_every_module_is_python_3_8(release):
    for folder, _, names in os.walk(os.path.join(release, "marquell_config")):
        for name in names:
            if not name.endswith(".py"):
                continue  # (Python's caches of the launcher's own starts)
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as file:
                ast.parse(file.read(), path, feature_version=(3, 8))
