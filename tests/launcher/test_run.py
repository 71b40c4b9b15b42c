"""What a start runs, from the release, with stand-ins for the Wine builds
that record how they were started: the command and environment made for
the chosen build, where the program is started from, and what the launcher
does with what Wine does then (its exit status, a tool that fails or never
ends, a build that cannot start)."""

import os
import shlex
import subprocess

import pytest

import homes
import players
import sealed
import stand_ins
import wine_tools

STAMP = "1600000001"


def steam_game(home, sketch, prepared_prefix, record, library=None):
    """A home with Steam's Proton 8.0 (a stand-in that ends at once) and a
    game's prefix that it set up, prepared: (the Proton's folder, the
    prefix)."""
    steam = homes.SteamHome(str(home))
    library = steam.add_library(library) if library else None
    proton = steam.add_proton("Proton 8.0", STAMP, record, library=library, runs=False)
    pfx = steam.add_game(480, "Spacewar", lambda path: sketch(path, source=prepared_prefix), library=library)
    homes.stamp_prefix(pfx, STAMP)
    return proton, pfx


def running_wineserver(prefix, folder, **env):
    """This machine's wineserver, kept up for prefix with env, under the
    name that a Proton's (files/bin/wineserver) has."""
    named = os.path.join(folder, "wineserver")
    os.makedirs(folder, exist_ok=True)
    os.symlink("/usr/lib/wine/wineserver64", named)
    server = subprocess.Popen([named, "-f", "-p"], env=dict(wine_tools.environment(prefix), **env),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return server


# How the player's environment and a running wineserver reach a Proton:
# (the player's variables, the synchronisation of a wineserver that runs in
# the prefix already or None, what the Proton's Wine gets).
PROTON_ENVIRONMENTS = {
    "as Proton has them": ({}, None, {"WINEESYNC": "1", "WINEFSYNC": "1"}),
    "PROTON_NO_ESYNC": ({"PROTON_NO_ESYNC": "1"}, None, {"WINEESYNC": "", "WINEFSYNC": "1"}),
    "PROTON_NO_FSYNC": ({"PROTON_NO_FSYNC": "1"}, None, {"WINEESYNC": "1", "WINEFSYNC": ""}),
    "PROTON_NO_ESYNC=0, which is not off": ({"PROTON_NO_ESYNC": "0"}, None, {"WINEESYNC": "1", "WINEFSYNC": "1"}),
    "a running wineserver's fsync alone": ({}, {"WINEFSYNC": "1"}, {"WINEESYNC": "", "WINEFSYNC": "1"}),
    "a running wineserver without either": ({}, {}, {"WINEESYNC": "", "WINEFSYNC": ""}),
}


@pytest.mark.parametrize("case", sorted(PROTON_ENVIRONMENTS))
def test_a_proton_runs_as_proton_runs_its_wine(release, tmp_path, sketch, prepared_prefix, machine, case):
    players_env, running, given = PROTON_ENVIRONMENTS[case]
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    proton, pfx = steam_game(home, sketch, prepared_prefix, record)
    server = running_wineserver(pfx, str(tmp_path / "server"), **running) if running is not None else None
    try:
        status, output = players.start([players.launcher(release)], home, machine, LD_LIBRARY_PATH="/players/lib",
                                       **players_env)
        assert server is None or server.poll() is None, "the wineserver ended before the start"
    finally:
        if server is not None:
            server.terminate()
            server.wait(60)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(record)
    files = os.path.join(proton, "files")
    assert call["program"] == os.path.join(files, "bin", "wine64")
    assert call["arguments"] == [os.path.join(release, "MarquellConfig-x64.exe")]
    assert call["WINEPREFIX"] == pfx
    assert call["WINEDLLPATH"] == ":".join([os.path.join(files, "lib64", "wine"), os.path.join(files, "lib", "wine")])
    assert call["LD_LIBRARY_PATH"] == ":".join([os.path.join(files, "lib64"), os.path.join(files, "lib"),
                                                "/players/lib"])
    assert call["PATH"].split(":")[0] == os.path.join(files, "bin")
    assert {name: call[name] for name in given} == given


def test_a_launchers_runner_gets_its_own_programs_and_not_the_players_dll_path(release, tmp_path, sketch,
                                                                                prepared_prefix, machine):
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    runner = homes.lutris_runner(str(home), "wine-ge-8-26", STAMP, record, runs=False)
    prefix = sketch(str(home / "Games" / "marquell"), source=prepared_prefix)
    homes.stamp_prefix(prefix, STAMP)
    status, output = players.start([players.launcher(release)], home, machine, WINEDLLPATH="/players/dlls")
    assert status == 0, output
    (call,) = stand_ins.wine_calls(record)
    assert call["program"] == os.path.join(runner, "bin", "wine64")
    assert call["PATH"].split(":")[0] == os.path.join(runner, "bin")
    # Not a Proton: no synchronisation of Proton's, and the runner's own
    # libraries, not a folder of the player's for another Wine.
    assert (call["WINEDLLPATH"], call["WINEESYNC"], call["WINEFSYNC"]) == ("", "", "")


def test_crossover_starts_the_program_in_the_bottle(release, tmp_path, sketch, prepared_prefix, machine):
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    crossover = homes.fake_build(str(home / "cxoffice"), STAMP, record, runs=False)
    bottle = sketch(str(home / ".cxoffice" / "Marquell"), source=prepared_prefix)
    homes.stamp_prefix(bottle, STAMP)
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(record)
    assert call["program"] == os.path.join(crossover, "bin", "wine")
    assert call["arguments"] == ["--bottle", "Marquell", os.path.join(release, "MarquellConfig-x64.exe")]


# A prefix's drives, as dosdevices holds them ({release}: the release's
# folder): whether Wine starts the program where it lies, or a copy in the
# prefix's drive C:.
DRIVES = {
    "Z: is /, as Wine makes it": ({"c:": "../drive_c", "z:": "/"}, True),
    "a prefix whose drives Wine has not made yet": (None, True),
    "no Z: (winetricks' sandbox)": ({"c:": "../drive_c"}, False),
    "Z: elsewhere": ({"c:": "../drive_c", "z:": "{other}"}, False),
    "D: holds the release": ({"c:": "../drive_c", "d:": "{above}"}, True),
}


@pytest.mark.parametrize("drives", sorted(DRIVES))
def test_the_program_starts_where_it_lies_when_a_drive_holds_it(release, tmp_path, sketch, prepared_prefix, machine,
                                                                 wine, drives):
    links, where_it_lies = DRIVES[drives]
    prefix = sketch(str(tmp_path / "prefix"), source=prepared_prefix)
    if links is not None:
        os.makedirs(os.path.join(prefix, "dosdevices"))
        os.makedirs(os.path.join(prefix, "drive_c", "windows", "temp"))
        os.makedirs(str(tmp_path / "other"))
        for name, target in links.items():
            os.symlink(target.format(other=tmp_path / "other", above=os.path.dirname(release)),
                       os.path.join(prefix, "dosdevices", name))
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix)
    assert status == 0, output
    (call,) = stand_ins.wine_calls(wine)
    copy = os.path.join(prefix, "drive_c", "windows", "temp", "MarquellConfig", "MarquellConfig-x64.exe")
    assert call["arguments"] == [os.path.join(release, "MarquellConfig-x64.exe") if where_it_lies else copy]
    assert ("runs from a copy in its drive C:" in output) is not where_it_lies
    assert not os.path.exists(os.path.dirname(copy))


@pytest.mark.parametrize("where", ["where it lies", "from its copy in a prefix without Z:"])
def test_a_virtual_desktop_shows_the_program_where_it_starts_from(release, tmp_path, sketch, prepared_prefix,
                                                                  machine, wine, where):
    """MARQUELL_VIRTUAL_DESKTOP, for a display without a window manager:
    Wine's explorer opens a desktop of that size and starts the program in
    it."""
    prefix = sketch(str(tmp_path / "prefix"), source=prepared_prefix)
    program = os.path.join(release, "MarquellConfig-x64.exe")
    if where != "where it lies":
        os.makedirs(os.path.join(prefix, "dosdevices"))
        os.makedirs(os.path.join(prefix, "drive_c", "windows", "temp"))
        os.symlink("../drive_c", os.path.join(prefix, "dosdevices", "c:"))
        program = os.path.join(prefix, "drive_c", "windows", "temp", "MarquellConfig", "MarquellConfig-x64.exe")
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, WINEPREFIX=prefix,
                                   MARQUELL_VIRTUAL_DESKTOP="800x600")
    assert status == 0, output
    (call,) = stand_ins.wine_calls(wine)
    assert call["arguments"] == ["explorer", "/desktop=MarquellConfig,800x600", program]


# --- What Wine does then -----------------------------------------------------

@pytest.mark.parametrize("regedit, says", [
    ("fails", "failed (status 1)\n    err:regedit: the registry could not be opened"),
    ("hangs", "timed out after 3 seconds"),
])
def test_a_wine_tool_that_fails_or_never_ends_is_said_and_the_dialog_still_opens(release, tmp_path, sketch, machine,
                                                                                 regedit, says):
    """The preparation's regedit, in a prefix that is not prepared yet; a
    launcher whose limit for Wine's tools is 3 s (its own is minutes)."""
    home = tmp_path / "home"
    sketch(str(home / ".wine"))
    record = machine.system_wine(wine_tools.inf_stamp(), regedit=regedit)
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, output = players.start(players.with_tool_timeout(release, 3), home, machine, MARQUELL_MESSAGES=None)
    assert status == 0, output
    assert "Traceback" not in output
    (shown,) = zenity.shown()
    assert shown.kind == "warning" and "could not be prepared for Japanese text" in shown.text and says in shown.text
    calls = stand_ins.wine_calls(record)
    assert calls[0]["arguments"][:2] == ["regedit", "/E"]
    assert calls[-1]["arguments"] == [os.path.join(release, "MarquellConfig-x64.exe")]
    if regedit == "hangs":  # the tool that never ended was ended with its time
        with open(record + ".hung") as file:
            (pid,) = file.read().split()
        assert not os.path.exists("/proc/%s" % pid)


def test_a_wine_tool_slower_than_a_quick_one_is_waited_for(release, tmp_path, prefix_copy, machine):
    """The launcher's own limit for Wine's tools (only the case above gives
    it another): the preparation's first regedit takes as long as Wine's
    first start in a prefix that it updates (about 14 s here, minutes on a
    loaded machine), then runs this machine's, in a real prefix."""
    prefix = prefix_copy("settings64")
    record = machine.system_wine(wine_tools.inf_stamp())
    slow = 'if [ "$1" = regedit ]; then [ -e {0} ] || {{ : >{0}; {1} 20; }}; exec /usr/bin/wine "$@"; fi'.format(
        shlex.quote(record + ".slow"), shlex.quote(sealed.this_machines("sleep")))
    stand_ins.program(os.path.join(machine.folder, "wine", "bin", "wine"), record, variables=stand_ins.WINE_VARIABLES,
                      first=slow)
    status, output = players.start([players.launcher(release)], tmp_path / "home", machine, timeout=180,
                                   WINEPREFIX=prefix)
    assert status == 0 and "Prepared the Wine prefix %s for Japanese text" % prefix in output, output
    assert "could not be prepared" not in output and os.path.exists(record + ".slow")
    calls = stand_ins.wine_calls(record)
    assert calls[0]["arguments"][:2] == ["regedit", "/E"] and calls[-1]["arguments"][-1].endswith(".exe")


def test_a_build_on_a_drive_mounted_noexec_cannot_start_and_says_why(release, tmp_path, sketch, prepared_prefix,
                                                                     machine):
    """A Steam library on a drive that allows no programs (mounted noexec,
    as drives of Windows' file systems often are)."""
    home = tmp_path / "home"
    library = str(tmp_path / "drive" / "SteamLibrary")
    record = str(tmp_path / "calls")
    steam_game(home, sketch, prepared_prefix, record, library=library)
    machine.system_folder(library, library, options=("noexec",))
    machine.desktop = "GNOME"
    zenity = machine.dialog_tool("zenity")
    status, output = players.start([players.launcher(release)], home, machine, MARQUELL_MESSAGES=None)
    assert status == 1, output
    (shown,) = zenity.shown()
    assert shown.kind == "error" and "could not be started: Permission denied" in shown.text
    assert "mounted noexec" in shown.text and stand_ins.wine_calls(record) == []
