"""Where the launcher finds the Wine builds, and how it runs one: every
place of the lists of builds (Steam's compatibility tools where Steam
reads them, the Protons of umu's folders, each game launcher's folders of
builds, WineHQ's packages), each the only way to the build that set up the
prefix, and a Proton with its own programs, libraries and
synchronisation."""

import os

import pytest

import homes
import players
from marquell_config.wine.prefix import Prefix


def test_a_proton_runs_with_its_own_files_libraries_and_synchronisation(tmp_path, sketch):
    homes.with_builds_of_every_kind(tmp_path)
    prefix = sketch(str(tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1600000001")
    build = homes.chosen_build(tmp_path, Prefix(prefix, game_launcher="Steam")).build
    files = os.path.join(str(tmp_path), ".local", "share", "Steam", "steamapps", "common", "Proton 8.0", "files")
    assert build.command_line(True, prefix) == [os.path.join(files, "bin", "wine64")]
    env = build.environment({"PATH": "/usr/bin", "LD_LIBRARY_PATH": "/host", "WINEDLLPATH": "/other"}, prefix)
    assert env["PATH"].split(":")[0] == os.path.join(files, "bin")
    assert env["LD_LIBRARY_PATH"] == ":".join([os.path.join(files, "lib64"), os.path.join(files, "lib"), "/host"])
    assert env["WINEDLLPATH"] == ":".join([os.path.join(files, "lib64", "wine"), os.path.join(files, "lib", "wine")])
    assert (env["WINEESYNC"], env["WINEFSYNC"]) == ("1", "1")


@pytest.mark.parametrize("place", [
    "~/.steam/root, a folder of its own",
    "STEAM_EXTRA_COMPAT_TOOLS_PATHS",
    "a manifest in compatibilitytools.d, install_path relative",
    "a manifest in compatibilitytools.d, install_path absolute",
    "XDG_DATA_HOME's Steam, where umu puts the GE-Protons it downloads",
])
def test_steams_compatibility_tools_are_found_where_steam_reads_them(tmp_path, sketch, place):
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    steam = homes.SteamHome(str(home), linked=False)
    env = {}
    if place.startswith("~/.steam/root"):
        # Steam's root folder, where its own files and tools are; its data
        # link leads to ~/.local/share/Steam.
        os.makedirs(str(home / ".steam" / "root" / "ubuntu12_32"))
        os.symlink(steam.root, str(home / ".steam" / "steam"))
        tool = homes.add_tool(str(home / ".steam" / "root" / "compatibilitytools.d"), "GE-Proton9-20", 1700000001, record)
    elif place == "STEAM_EXTRA_COMPAT_TOOLS_PATHS":
        tool = homes.add_tool(str(tmp_path / "tools"), "GE-Proton9-20", 1700000001, record)
        env["STEAM_EXTRA_COMPAT_TOOLS_PATHS"] = "%s:%s" % (tmp_path / "missing", tmp_path / "tools")
    elif "relative" in place:
        tool = homes.add_tool(os.path.join(steam.root, "compatibilitytools.d"), "GE-Proton9-20", 1700000001, record,
                              manifest="beside", install_path="builds/ge-9-20")
    elif "absolute" in place:
        tool = homes.add_tool(os.path.join(steam.root, "compatibilitytools.d"), "GE-Proton9-20", 1700000001, record,
                              manifest="beside", install_path=str(tmp_path / "opt" / "proton-ge"))
    else:
        env["XDG_DATA_HOME"] = str(tmp_path / "data")
        tool = homes.add_tool(str(tmp_path / "data" / "Steam" / "compatibilitytools.d"), "GE-Proton9-20", 1700000001,
                              record)
    pfx = steam.add_game(480, "Spacewar", sketch)
    homes.stamp_prefix(pfx, "1700000001")
    _, choice = homes.found_and_chosen(home, **env)
    assert choice.build is not None and (choice.build.owner, choice.build.folder) == ("Steam", tool)


@pytest.mark.parametrize("place", ["STEAM_EXTRA_COMPAT_TOOLS_PATHS", "umu's folder in XDG_DATA_HOME",
                                   "umu's folder in ~/.local/share"])
def test_a_proton_outside_steams_installation_is_found_without_steam_installed(tmp_path, sketch, place):
    """Steam's extra tools' folders, and umu's, which keeps the Protons that
    Lutris and Heroic run with where no Steam is; a prefix that one of them
    set up runs with it."""
    home = tmp_path / "home"
    env = {}
    if place == "STEAM_EXTRA_COMPAT_TOOLS_PATHS":
        tools = str(tmp_path / "tools")
        env[place] = tools
    elif "XDG_DATA_HOME" in place:
        env["XDG_DATA_HOME"] = str(tmp_path / "data")
        tools = str(tmp_path / "data" / "umu" / "compatibilitytools")
    else:
        tools = str(home / ".local" / "share" / "umu" / "compatibilitytools")
    tool = homes.add_tool(tools, "UMU-Proton-9.0", 1700000002, str(tmp_path / "calls"))
    prefix = sketch(str(home / ".wine"))
    homes.stamp_prefix(prefix, "1700000002")
    _, choice = homes.found_and_chosen(home, **env)
    owner = "Steam" if place == "STEAM_EXTRA_COMPAT_TOOLS_PATHS" else "umu"
    assert choice.build is not None and (choice.build.owner, choice.build.folder) == (owner, tool)


# --- Every place of the lists of builds -------------------------------------
# Each row puts one build where one place of a list of builds is the only
# way to it, on a machine without Wine of its own; a prefix named in
# WINEPREFIX carries that build's stamp alone. Each returns the folder of
# the build's bin/ and the player's environment; rows of folders outside
# the home show them to the launcher alone (sealed.Machine.system_folder).

def steams_proton_in_another_library(home, tmp_path, machine, stamp, record):
    steam = homes.SteamHome(str(home))
    library = steam.add_library(str(home / "mnt" / "SteamLibrary"))
    return os.path.join(steam.add_proton("Proton 9.0", stamp, record, library=library, runs=False), "files"), {}


def steams_flatpaks_compatibility_tools(home, tmp_path, machine, stamp, record):
    steam = homes.SteamHome(str(home), linked=False,
                            root=str(home / ".var" / "app" / "com.valvesoftware.Steam" / ".local" / "share" / "Steam"))
    return os.path.join(steam.add_proton("GE-Proton9-20", stamp, record, tool=True, runs=False), "files"), {}


def umus_protons_in_the_default_folder_while_xdg_data_home_is_elsewhere(home, tmp_path, machine, stamp, record):
    tool = homes.add_tool(str(home / ".local" / "share" / "umu" / "compatibilitytools"), "UMU-Proton-9.0", stamp,
                          record, runs=False)
    return os.path.join(tool, "files"), {"XDG_DATA_HOME": str(home / "xdg" / "data")}


def umus_steam_tools_in_xdg_data_home(home, tmp_path, machine, stamp, record):
    data = home / "xdg" / "data"
    tool = homes.add_tool(str(data / "Steam" / "compatibilitytools.d"), "GE-Proton9-20", stamp, record, runs=False)
    return os.path.join(tool, "files"), {"XDG_DATA_HOME": str(data)}


def the_systems_steam_tools(folder):
    def place(home, tmp_path, machine, stamp, record):
        tools = str(tmp_path / "system-tools")
        homes.add_tool(tools, "GE-Proton9-20", stamp, record, runs=False)
        machine.system_folder(folder, tools)
        return os.path.join(folder, "GE-Proton9-20", "files"), {}
    place.__name__ = "steam_tools_in_" + folder.strip("/").replace("/", "_")
    return place


def lutris_runner_dir_of_lutris_conf(home, tmp_path, machine, stamp, record):
    homes.write(str(home / ".config" / "lutris" / "lutris.conf"), "[lutris]\nrunner_dir = ~/Runners\n")
    return homes.fake_build(str(home / "Runners" / "wine" / "wine-ge-8-26"), stamp, record, runs=False), {}


def lutris_runners_in_the_default_folder_while_xdg_data_home_is_elsewhere(home, tmp_path, machine, stamp, record):
    env = {"XDG_DATA_HOME": str(home / "xdg" / "data")}
    return homes.lutris_runner(str(home), "wine-ge-8-26", stamp, record, runs=False), env


def playonlinuxs_32_bit_versions(home, tmp_path, machine, stamp, record):
    folder = home / ".PlayOnLinux" / "wine" / "linux-x86" / "8.0"
    return homes.fake_build(str(folder), stamp, record, programs=("wine", "wineserver"), runs=False), {}


def crossover_for_every_user(home, tmp_path, machine, stamp, record):
    homes.fake_build(str(tmp_path / "cxoffice"), stamp, record, runs=False)
    machine.system_folder("/opt/cxoffice", str(tmp_path / "cxoffice"))
    return "/opt/cxoffice", {}


def winehqs_staging(home, tmp_path, machine, stamp, record):
    homes.fake_build(str(tmp_path / "wine-staging"), stamp, record, runs=False)
    machine.system_folder("/opt/wine-staging", str(tmp_path / "wine-staging"))
    return "/opt/wine-staging", {}


# Builds in the home that differ only in their folder (below the home),
# their layout (a Proton's, its Wine in files/, or a Wine build's) and the
# player's variables (folders below the home).
BUILDS_IN_THE_HOME = {
    "lutris_protons_in_runners_proton": (".local/share/lutris/runners/proton/GE-Proton8-26", "wine", {}),
    "lutris_flatpaks_runners": (".var/app/net.lutris.Lutris/data/lutris/runners/wine/wine-ge-8-26", "wine", {}),
    "heroics_protons_in_tools_proton": (".config/heroic/tools/proton/GE-Proton9-20", "proton", {}),
    "heroics_flatpaks_tools": (".var/app/com.heroicgameslauncher.hgl/config/heroic/tools/wine/Wine-GE", "wine", {}),
    "bottles_flatpaks_runners": (".var/app/com.usebottles.bottles/data/bottles/runners/soda-7.0-9", "wine", {}),
    "bottles_runners_in_xdg_data_home": ("xdg/data/bottles/runners/soda-7.0-9", "wine", {"XDG_DATA_HOME": "xdg/data"}),
    "playonlinuxs_64_bit_versions": (".PlayOnLinux/wine/linux-amd64/8.0", "wine", {}),
    "crossover_for_one_user": ("cxoffice", "wine", {}),
}


def build_in_the_home(name):
    folder, layout, variables = BUILDS_IN_THE_HOME[name]

    def place(home, tmp_path, machine, stamp, record):
        env = {variable: str(home / relative) for variable, relative in variables.items()}
        if layout == "proton":
            return os.path.join(homes.proton_build(str(home / folder), stamp, record, runs=False), "files"), env
        return homes.fake_build(str(home / folder), stamp, record, runs=False), env
    place.__name__ = name
    return place


BUILD_PLACES = [steams_proton_in_another_library, steams_flatpaks_compatibility_tools,
                umus_protons_in_the_default_folder_while_xdg_data_home_is_elsewhere, umus_steam_tools_in_xdg_data_home,
                the_systems_steam_tools("/usr/share/steam/compatibilitytools.d"),
                the_systems_steam_tools("/usr/local/share/steam/compatibilitytools.d"),
                lutris_runner_dir_of_lutris_conf, lutris_runners_in_the_default_folder_while_xdg_data_home_is_elsewhere,
                playonlinuxs_32_bit_versions, crossover_for_every_user, winehqs_staging] + [
                    build_in_the_home(name) for name in sorted(BUILDS_IN_THE_HOME)]


@pytest.mark.parametrize("place", BUILD_PLACES, ids=[place.__name__ for place in BUILD_PLACES])
def test_every_place_of_a_list_of_builds_is_searched(release, tmp_path, sketch, machine, place):
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    root, env = place(home, tmp_path, machine, 1700000100, record)
    crossover = place.__name__ in ("crossover_for_one_user", "crossover_for_every_user")
    prefix = sketch(str(home / ".cxoffice" / "Marquell" if crossover else tmp_path / "prefix"))
    homes.stamp_prefix(prefix, "1700000100")
    status, plan, output = players.dry_run(release, home, machine, WINEPREFIX=prefix, **env)
    assert status == 0, output
    # CrossOver's wine starts programs in the bottle that it names.
    command = [os.path.join(root, "bin", "wine"), "--bottle", "Marquell"] if crossover else [
        os.path.join(root, "bin", "wine" if place is playonlinuxs_32_bit_versions else "wine64")]
    assert plan["wine"] == players.quoted(command)
    assert plan["program"].endswith("-x86.exe" if place is playonlinuxs_32_bit_versions else "-x64.exe")
