"""The launcher from the unpacked release, started as a player starts it:
what it plans, what it says and how, and when it refuses."""

import ast
import glob
import marshal
import os
import random
import shlex
import shutil
import subprocess

import pytest

import homes
import players
import sealed
import stand_ins
import wine_tools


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


def test_an_existing_prefix_decides_the_architecture_not_winearch(release, tmp_path, sketch, machine, wine):
    prefix = sketch(str(tmp_path / "prefix"))
    status, plan, output = players.dry_run(release, tmp_path / "home", machine, WINEPREFIX=prefix, WINEARCH="win32")
    assert status == 0 and plan["program"].endswith("MarquellConfig-x64.exe")
    assert "WINEARCH=win32 is left out" in output


def test_a_new_prefix_follows_winearch(release, tmp_path, machine, wine):
    status, plan, _ = players.dry_run(release, tmp_path / "home", machine, WINEPREFIX=str(tmp_path / "new"),
                                      WINEARCH="win32")
    assert status == 0 and plan["program"].endswith("MarquellConfig-x86.exe")
    assert not (tmp_path / "new").exists()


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
    before = fingerprint(str(home))
    commands = [[players.launcher(launcher_folder)], ["sh", players.launcher(launcher_folder)]]
    for command in commands[1:] if "run bits" in quirk else commands:
        status, output = players.start(command, home, machine)
        assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output
        assert fingerprint(players.without_its_cache(home)) == before
        printed = [line.strip() for line in output.splitlines() if line.strip().startswith("WINEPREFIX=")]
        assert printed, output
        if "run bits" in quirk:
            assert " sh '%s'" % players.launcher(launcher_folder).replace("'", "'\"'\"'") in printed[0]
        status, again = players.start(["sh", "-c", printed[0] + " --dry-run"], home, machine)
        assert status == 0, again
        assert "prefix: %s" % first in again.splitlines()


@pytest.mark.parametrize("desktop, tool", [("GNOME", "zenity"), ("KDE", "kdialog")])
def test_started_without_a_terminal_it_asks_which_prefix_in_a_dialog(release, tmp_path, sketch, prepared_prefix,
                                                                     machine, wine, desktop, tool):
    home = tmp_path / "home"
    chosen, _ = players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = desktop
    asked = machine.dialog_tool(tool, answer=chosen + "\n")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    (question,) = asked.calls()
    # A row (the first, winetricks' prefix, before ~/.wine) is picked to
    # begin with, so that OK always picks one.
    first = question.index(os.path.realpath(chosen))
    assert "--radiolist" in question and question[first + (2 if tool == "kdialog" else -2)] in ("on", "TRUE")
    assert os.path.realpath(chosen) in question
    (call,) = stand_ins.wine_calls(wine)
    assert call["WINEPREFIX"] == os.path.realpath(chosen) and call["arguments"][-1].endswith("MarquellConfig-x64.exe")


@pytest.mark.parametrize("answer, status, asked", [("", 1, 1), ("\n", 0, 3)])
def test_a_choice_closed_or_left_empty_ends_quietly(release, tmp_path, sketch, prepared_prefix, machine, wine, answer,
                                                    status, asked):
    """Cancel, Escape and the close box are an answer; OK with no row picked
    asks again."""
    home = tmp_path / "home"
    players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity", answer=answer, status=status)
    code, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    calls = zenity.calls()
    assert len(calls) == asked and all("--list" in call for call in calls), calls  # no error box
    assert code == 0 and "nothing was started" in output
    assert stand_ins.wine_calls(wine) == []


def test_a_dry_run_answers_without_dialogs(release, tmp_path, sketch, prepared_prefix, machine):
    home = tmp_path / "home"
    players.two_prefixes(home, sketch, prepared_prefix)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, plan, output = players.dry_run(release, home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "Several Wine prefixes hold Marquell's settings" in output and plan == {}
    assert zenity.calls() == []


def test_started_without_a_terminal_it_shows_why_it_stopped(release, tmp_path, sketch, machine):
    """On KDE's desktop (a Steam Deck's) with zenity installed too, in
    kdialog."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1234567890")
    machine.desktop = "KDE"
    kdialog, zenity = machine.dialog_tool("kdialog"), machine.dialog_tool("zenity")
    before = fingerprint(str(home))
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "Nothing was changed." in output
    (shown,) = kdialog.shown()
    assert shown.kind == "error" and "belongs to Steam" in shown.text and "Spacewar" in shown.text
    assert zenity.calls() == []
    assert fingerprint(players.without_its_cache(home)) == before


@pytest.mark.parametrize("display, says", [(None, "There is no display"), (":4711", "does not answer")])
def test_without_a_display_it_refuses_and_says_so(release, tmp_path, sketch, machine, wine, display, says):
    prefix = sketch(str(tmp_path / "prefix"))
    before = fingerprint(prefix)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   DISPLAY=display)
    assert status == 1 and says in output and "Nothing was changed." in output
    assert fingerprint(prefix) == before and stand_ins.wine_calls(wine) == []


def test_a_steam_deck_without_wine_runs_steams_proton(release, tmp_path, sketch):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    steam.add_proton("Proton 8.0", 1600000001, str(tmp_path / "calls"))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    status, plan, output = players.dry_run(release, home)  # a machine without wine
    assert status == 0, output
    assert plan["wine"] == "'%s'" % os.path.join(steam.root, "steamapps", "common", "Proton 8.0", "files", "bin",
                                                 "wine64")


def test_without_wine_and_without_a_fitting_build_it_says_what_to_install(release, tmp_path):
    home = tmp_path / "home"
    home.mkdir()
    status, output = players.start([players.launcher(release)], home)  # a machine without wine
    assert status == 1 and "Wine is not installed here" in output
    assert os.listdir(players.without_its_cache(home)) == []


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


def fingerprint(folder):
    """Every file below folder with its size, time and content."""
    result = []
    for root, folders, names in os.walk(folder):
        folders.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            if os.path.islink(path):
                result.append((path, os.readlink(path)))
                continue
            with open(path, "rb") as file:
                result.append((path, os.stat(path).st_mtime_ns, file.read()))
    return result


def test_a_prefix_named_in_wineprefix_runs_with_the_proton_that_set_it_up(release, tmp_path, sketch):
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    proton = steam.add_proton("Proton 8.0", 1600000001, str(tmp_path / "calls"))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    status, plan, output = players.dry_run(release, home, WINEPREFIX=pfx)
    assert status == 0, output
    assert plan["wine"] == "'%s'" % os.path.join(proton, "files", "bin", "wine64")


def test_a_32_bit_prefix_of_a_game_launchers_runner_runs_the_32_bit_program_with_its_wine(release, tmp_path, sketch,
                                                                                       templates):
    home = tmp_path / "home"
    runner = homes.lutris_runner(str(home), "wine-ge-8-26", 1600000003, str(tmp_path / "calls"))
    prefix = sketch(str(home / "Games" / "marquell32"), source=templates.path("settings32"))
    homes.stamp_prefix(prefix, "1600000003")
    homes.lutris_game(str(home), "marquell32", prefix, version="wine-ge-8-26")
    status, plan, output = players.dry_run(release, home)
    assert status == 0, output
    assert plan["program"].endswith("MarquellConfig-x86.exe") and plan["wine"] == os.path.join(runner, "bin", "wine")


def compiled(folder):
    """The compiled modules below folder (Python's files, and the
    launcher's file of the package's modules), with their times."""
    return {os.path.join(root, name): os.stat(os.path.join(root, name)).st_mtime_ns
            for root, _, names in os.walk(folder) for name in names if name.endswith((".pyc", ".marshal"))}


@pytest.mark.parametrize("cache_home", [None, "elsewhere", "relative/folder"])
def test_a_release_the_player_cannot_write_keeps_its_compiled_modules_in_their_cache(nobodys_place, cache_home):
    """As fast as one they can: Python compiles the modules once, into the
    launcher's folder of the player's cache folder (XDG_CACHE_HOME where
    it is a full path), and takes them from there at the next start."""
    folder, release = nobodys_place
    home = os.path.join(folder, "home")
    extra = {}
    cache = os.path.join(home, ".cache")
    if cache_home == "elsewhere":
        cache = extra["XDG_CACHE_HOME"] = os.path.join(home, "elsewhere")
    elif cache_home:
        extra["XDG_CACHE_HOME"] = cache_home  # not a full path: passed over
    bytecode = os.path.join(cache, "marquell-config", "bytecode")
    machine = sealed.Machine(os.path.join(folder, "machine"))
    machine.system_wine(wine_tools.inf_stamp())
    command = players.as_another_user() + [players.launcher(release), "--dry-run"]
    if os.getuid() != 0:
        for root, _, _ in os.walk(release):
            os.chmod(root, 0o555)  # (nobody, as root's case runs, cannot write root's copy)
    # (The release is the session's: a case that started its folder with
    # another Python may have left that Python's __main__ there.)
    beside = compiled(release)
    try:
        status, _, output = players.dry_run_command(command, home, machine, **extra)
        assert status == 0, output
        kept = compiled(bytecode)
        assert os.path.join(bytecode + os.path.realpath(release), "marquell_config") in {
            os.path.dirname(path) for path in kept if os.path.basename(path).startswith("modules.")}, sorted(kept)
        assert compiled(release) == beside
        status, _, output = players.dry_run_command(command, home, machine, **extra)
        assert status == 0, output
        assert compiled(bytecode) == kept  # nothing compiled again
    finally:
        for root, _, _ in os.walk(release):
            os.chmod(root, 0o755)


def own_release(release, folder):
    """A copy of the release for a case that changes it (without what
    Python left of the session's starts beside its modules)."""
    shutil.copytree(release, folder, ignore=shutil.ignore_patterns("__pycache__"))
    return folder


def modules_file(home, release):
    """The launcher's file of the release's compiled modules in home, and
    the interpreter's magic number and the modules it holds (None where it
    cannot be read)."""
    folder = os.path.join(players.cache(home), "bytecode") + os.path.realpath(release)
    (path,) = glob.glob(os.path.join(folder, "marquell_config", "modules.*.marshal"))
    try:
        with open(path, "rb") as file:
            return path, marshal.loads(file.read())
    except (EOFError, ValueError, TypeError):
        return path, None


@pytest.mark.parametrize("times", ["a new time", "the same time, as a release unpacked anew where it lay"])
def test_a_module_changed_since_it_was_compiled_runs_as_it_now_is(release, tmp_path, times):
    release = own_release(release, str(tmp_path / "release"))
    version = [players.launcher(release), "--version"]
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 1.0\n")
    _, (_, modules) = modules_file(tmp_path / "home", release)
    assert "marquell_config.release" in modules
    module = os.path.join(release, "marquell_config", "release.py")
    before = os.stat(module)
    with open(module, encoding="utf-8") as file:
        text = file.read()
    os.remove(module)  # as unzip writes a file anew
    with open(module, "w", encoding="utf-8") as file:
        file.write(text.replace('VERSION = "1.0"', 'VERSION = "7.7"'))  # the same size
    if times != "a new time":
        # Every file of a release zip carries the same fixed time.
        os.utime(module, ns=(before.st_atime_ns, before.st_mtime_ns))
        assert os.stat(module).st_size == before.st_size
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 7.7\n")
    assert players.start(version, tmp_path / "home") == (0, "marquell-config 7.7\n")  # as it was compiled anew


def another_pythons(path, modules):
    """The file as another Python would have written it: its own magic
    number, and code that this one must not run (a cli that ends the start
    with status 99), kept for the sources as they are."""
    entries = dict(modules[1])
    stamp, _ = entries["marquell_config.cli"]
    entries["marquell_config.cli"] = (stamp, marshal.dumps(compile("raise SystemExit(99)", "cli", "exec")))
    with open(path, "wb") as file:
        file.write(marshal.dumps((b"\x00\x00\r\n", entries)))


def cut_short(path, modules):
    with open(path, "rb") as file:
        data = file.read()
    with open(path, "wb") as file:
        file.write(data[: len(data) // 2])


def garbage(path, modules):
    with open(path, "wb") as file:
        file.write(b"\x00\xff not marshalled code \x80" * 100)


def spoilt_code(path, modules):
    """The code of one module spoilt, the rest whole."""
    magic, entries = modules[0], dict(modules[1])
    stamp, code = entries["marquell_config.cli"]
    entries["marquell_config.cli"] = (stamp, code[: len(code) // 3])
    with open(path, "wb") as file:
        file.write(marshal.dumps((magic, entries)))


@pytest.mark.parametrize("spoil", [another_pythons, cut_short, garbage, spoilt_code])
def test_a_file_of_compiled_modules_it_cannot_take_is_ignored_and_written_anew(release, tmp_path, sketch, machine,
                                                                               wine, spoil):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".wine"))
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    path, modules = modules_file(home, release)
    spoil(path, modules)
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    _, written = modules_file(home, release)
    assert written is not None and written[0] == modules[0]
    assert {name: stamp for name, (stamp, _) in written[1].items()} == {
        name: stamp for name, (stamp, _) in modules[1].items()}
    written_at = os.stat(path).st_mtime_ns
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == prefix, output
    assert os.stat(path).st_mtime_ns == written_at  # taken, nothing compiled again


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


# Which of the desktop's dialog tools shows what needs reading:
# (XDG_CURRENT_DESKTOP, the tools on the machine, the one that shows it).
DIALOG_TOOLS = [
    ("GNOME", ("zenity", "kdialog", "xmessage"), "zenity"),
    ("ubuntu:GNOME", ("zenity", "kdialog"), "zenity"),
    ("KDE", ("zenity", "kdialog", "xmessage"), "kdialog"),
    ("KDE", ("zenity",), "zenity"),
    ("GNOME", ("kdialog",), "kdialog"),
    ("XFCE", ("xmessage",), "xmessage"),
    (sealed.NO_DESKTOP, ("xmessage",), "xmessage"),
]


@pytest.mark.parametrize("desktop, tools, shows", DIALOG_TOOLS)
def test_what_needs_reading_reaches_the_desktops_dialog_tool_whole(release, tmp_path, sketch, prepared_prefix,
                                                                   machine, wine, desktop, tools, shows):
    """A warning about a prefix whose folder's name holds & and <, which
    zenity shows as they are only with --no-markup; what the launcher says
    only for the record (which prefix it uses) is no dialog."""
    home = tmp_path / "home"
    prefix = sketch(str(home / ".local" / "share" / "wineprefixes" / "R&D <old games>"), source=prepared_prefix)
    homes.stamp_prefix(prefix, "1234567890\n")  # the system's Wine was upgraded since
    machine.desktop = desktop
    installed = {name: machine.dialog_tool(name) for name in tools}
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    assert "Using the Wine prefix %s" % prefix in output
    (shown,) = installed[shows].shown()
    assert shown.kind in ("warning", None) and shown.title.startswith("MarquellConfig")
    assert shown.says("The prefix %s was set up by another Wine" % prefix)
    assert shown.fits
    assert [name for name, tool in installed.items() if tool.calls()] == [shows]
    assert len(stand_ins.wine_calls(wine)) == 1


def test_where_only_xmessage_is_there_the_choice_is_not_offered_and_why_is_shown(release, tmp_path, sketch,
                                                                               prepared_prefix, machine, wine):
    """xmessage shows, but cannot ask."""
    home = tmp_path / "home"
    second, first = players.two_prefixes(home, sketch, prepared_prefix)
    xmessage = machine.dialog_tool("xmessage")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1, output
    (shown,) = xmessage.shown()
    assert shown.says("Several Wine prefixes hold Marquell's settings")
    assert shown.says(first) and shown.says(second) and shown.says("WINEPREFIX=")
    assert stand_ins.wine_calls(wine) == []


@pytest.mark.parametrize("tool", ["zenity", "kdialog"])
def test_without_python_the_entry_point_says_so_in_the_dialog_tool(release, tmp_path, machine, tool):
    machine.lacks("python3")
    machine.desktop = "KDE" if tool == "kdialog" else "GNOME"
    installed = machine.dialog_tool(tool)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, MARQUELL_MESSAGES=None)
    assert status == 1 and "needs Python 3.8 or newer" in output
    (shown,) = installed.shown()
    assert shown.kind == "error" and shown.text.startswith("The launcher needs Python 3.8 or newer (python3)")


def test_a_steam_deck_whose_prefix_lost_its_proton_is_told_what_to_do_in_steam(release, tmp_path, sketch, machine):
    """No wine on the machine and the Proton that set the game's prefix up
    gone: the refusal is about Steam's Proton, not about installing Wine."""
    home = tmp_path / "home"
    steam = homes.SteamHome(str(home))
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1600000001")
    steam.map_tools({480: "proton_8"})
    machine.desktop = "KDE"
    kdialog = machine.dialog_tool("kdialog")
    before = fingerprint(str(home))
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1, output
    (shown,) = kdialog.shown()
    assert shown.kind == "error"
    assert 'belongs to Steam (the game "Spacewar")' in shown.text and "(1600000001) matches none" in shown.text
    assert 'Steam names "Proton 8.0" for it.' in shown.text  # as Steam shows it, not "proton_8" and "Start the game once from Steam" in shown.text
    assert "Wine is not installed" not in shown.text and "Wine on your PATH" not in shown.text
    assert fingerprint(players.without_its_cache(home)) == before


@pytest.fixture(scope="module")
def tcp_display():
    """A virtual display that listens on TCP alone, as one that ssh -X
    forwards does (localhost:10.0: sshd's port 6010, and no local socket of
    display 10): its number."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        pytest.skip("needs Xvfb")
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-listen", "tcp", "-nolisten", "unix",
                               "-nolisten", "local", "-screen", "0", "640x480x24"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as numbers:
        number = numbers.readline().strip()
    if not number.isdigit():
        server.kill()
        server.wait()
        pytest.fail("Xvfb did not start a display on TCP")
    yield int(number)
    server.terminate()
    server.wait(30)


# DISPLAY as players' sessions set it, and whether an X server answers
# there ({local}: the run's display, {tcp}: one on TCP, {none}: no server).
DISPLAYS = [
    (":{local}", True),
    (":{local}.0", True),
    ("unix:{local}", True),
    ("localhost:{tcp}.0", True),
    ("127.0.0.1:{tcp}", True),
    (":{none}", False),
    ("localhost:{none}.0", False),
]


@pytest.mark.parametrize("display, answers", DISPLAYS)
def test_a_display_is_reached_as_x_reaches_it(release, tmp_path, sketch, prepared_prefix, machine, wine,
                                                tcp_display, display, answers):
    local = os.environ.get("DISPLAY", "")
    if not (local.startswith(":") and local[1:].split(".")[0].isdigit()):
        pytest.skip("needs a local display (DISPLAY=:N)")
    display = display.format(local=local[1:].split(".")[0], tcp=tcp_display, none=4711)
    prefix = sketch(str(tmp_path / "prefix"), source=prepared_prefix)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   DISPLAY=display)
    if answers:
        assert status == 0, output
        (call,) = stand_ins.wine_calls(wine)
        assert call["DISPLAY"] == display
    else:
        assert status == 1 and "The display %s (DISPLAY) does not answer" % display in output, output
        assert stand_ins.wine_calls(wine) == []
