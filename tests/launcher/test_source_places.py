"""Each source's places, as sources/places.py declares them once for the
catalogue (which imports a source's module only where one of its places is
there) and for the source's own module (which reads only there): every
declared place has a case, from the release as a player starts it, in a
home where that place alone leads to a prefix with Marquell's settings or
to the build that set up the prefix named in WINEPREFIX; and every source
is in the table, with what a player can do where no build here set up one
of its prefixes."""

import importlib
import os
import pkgutil

import pytest

import homes
import players
from marquell_config import sources
from marquell_config.sources import places as declared

# The time stamp of the builds that the cases lay out, and of a prefix that
# no build here set up.
STAMP = 1700000100
NO_BUILDS_STAMP = "1234567890"


def xdg_elsewhere(home):
    """The XDG base folders set elsewhere than their defaults."""
    return {"XDG_CONFIG_HOME": str(home / "xdg" / "config"), "XDG_DATA_HOME": str(home / "xdg" / "data")}


# --- The cases: each lays out a home in which its place alone leads to a
# prefix or a build, and returns ("prefix", the prefix) or ("build", the
# build's folder), with the player's environment.

def prefix_in(relative):
    def case(home, tmp_path, machine, sketch):
        return ("prefix", sketch(str(home / relative))), {}
    return case


def winetricks_prefixes_of_wine_prefixes(home, tmp_path, machine, sketch):
    return ("prefix", sketch(str(tmp_path / "my-prefixes" / "marquell"))), {"WINE_PREFIXES": str(tmp_path / "my-prefixes")}


def winetricks_prefixes_in_xdg_data_home(home, tmp_path, machine, sketch):
    env = xdg_elsewhere(home)
    return ("prefix", sketch(os.path.join(env["XDG_DATA_HOME"], "wineprefixes", "marquell"))), env


def steam_installed_in(relative, env=None, sees_itself_as=None):
    def case(home, tmp_path, machine, sketch):
        steam = homes.SteamHome(str(home), linked=False, root=str(home / relative))
        if sees_itself_as:
            steam.libraries = [str(home / sees_itself_as)]
            steam.write_libraries()
        return ("prefix", steam.add_game(480, "Spacewar", sketch)), {
            name: value.format(home=home) for name, value in (env or {}).items()}
    return case


def steam_tools_in_extra_compat_tools_paths(home, tmp_path, machine, sketch):
    tool = homes.add_tool(str(tmp_path / "tools"), "GE-Proton9-20", STAMP, str(tmp_path / "calls"), runs=False)
    return ("build", tool), {"STEAM_EXTRA_COMPAT_TOOLS_PATHS": "%s:%s" % (tmp_path / "missing", tmp_path / "tools")}


def steam_tools_of_the_system(folder):
    def case(home, tmp_path, machine, sketch):
        homes.add_tool(str(tmp_path / "system-tools"), "GE-Proton9-20", STAMP, str(tmp_path / "calls"), runs=False)
        machine.system_folder(folder, str(tmp_path / "system-tools"))
        return ("build", os.path.join(folder, "GE-Proton9-20")), {}
    return case


def game_file_in(writes, settings, env=None):
    """A game's settings file, written by writes (homes.lutris_game,
    homes.heroic_game, faugus_game, legendary_game) in the game launcher's
    settings folder (settings, below the home, or below the XDG folder that
    env names), naming a prefix that no other place holds."""
    def case(home, tmp_path, machine, sketch):
        variables = xdg_elsewhere(home) if env else {}
        folder = os.path.join(variables[env], settings) if env else str(home / settings)
        prefix = sketch(str(tmp_path / "Prefixes" / "Marquell"))
        writes(str(home), "Marquell", prefix, config=folder)
        return ("prefix", prefix), variables
    return case


def umus_protons_in_umu_folders_path(relative):
    def case(home, tmp_path, machine, sketch):
        tools = str(tmp_path / "umu-folders" / relative)
        tool = homes.add_tool(tools, "UMU-Proton-9.0", STAMP, str(tmp_path / "calls"), runs=False)
        return ("build", tool), {"UMU_FOLDERS_PATH": str(tmp_path / "umu-folders")}
    return case


def umus_protons_in_xdg_data_home(home, tmp_path, machine, sketch):
    env = xdg_elsewhere(home)
    tools = os.path.join(env["XDG_DATA_HOME"], "umu", "compatibilitytools")
    return ("build", homes.add_tool(tools, "UMU-Proton-9.0", STAMP, str(tmp_path / "calls"), runs=False)), env


def bottle_in_data(data):
    def case(home, tmp_path, machine, sketch):
        env = xdg_elsewhere(home) if data is None else {}
        folder = env["XDG_DATA_HOME"] if data is None else str(home / data)
        return ("prefix", homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch, data=folder)), env
    return case


def crossover_installed_in(folder):
    def case(home, tmp_path, machine, sketch):
        if folder.startswith("/"):
            homes.fake_build(str(tmp_path / "cxoffice"), STAMP, str(tmp_path / "calls"), runs=False)
            machine.system_folder(folder, str(tmp_path / "cxoffice"))
            return ("build", folder), {}
        return ("build", homes.fake_build(str(home / folder), STAMP, str(tmp_path / "calls"), runs=False)), {}
    return case


def wines_menu_entry_in_xdg_data_home(home, tmp_path, machine, sketch):
    env = xdg_elsewhere(home)
    prefix = sketch(str(tmp_path / "elsewhere" / "marquell"))
    homes.write(os.path.join(env["XDG_DATA_HOME"], "applications", "wine", "Programs", "Marquell.desktop"),
                '[Desktop Entry]\nName=Marquell\nExec=env WINEPREFIX="%s" wine C:\\\\\\\\x.exe\nType=Application\n'
                % prefix)
    return ("prefix", prefix), env


def faugus_game(home, title, prefix, config):
    """A game of Faugus Launcher's games.json in the folder config (its data
    folder, or its config folder in older versions)."""
    homes.faugus_games(config, [{"title": title, "prefix": prefix, "runner": "GE-Proton9-20"}])


def legendary_game(home, title, prefix, config):
    """A game of Legendary's that runs in prefix ([Eider.env] WINEPREFIX)."""
    homes.legendary_config(config, {"Eider.env": {"WINEPREFIX": prefix}}, {"Eider": title})


def legendarys_settings_in_legendary_config_path(home, tmp_path, machine, sketch):
    folder = str(tmp_path / "legendary-settings")
    prefix = sketch(str(tmp_path / "Prefixes" / "Marquell"))
    legendary_game(str(home), "Marquell", prefix, folder)
    return ("prefix", prefix), {"LEGENDARY_CONFIG_PATH": folder}


def minigalaxys_install_dir_in(settings, env=None):
    """Minigalaxy's settings (below the home, or below the XDG folder that
    env names) naming an install folder that no other place holds."""
    def case(home, tmp_path, machine, sketch):
        variables = xdg_elsewhere(home) if env else {}
        folder = os.path.join(variables[env], settings) if env else str(home / settings)
        install_dir = str(tmp_path / "Spiele" / "GOG")
        homes.minigalaxy_config(folder, install_dir=install_dir)
        return ("prefix", homes.minigalaxy_game(install_dir, "Marquell", 1207658924, sketch)), variables
    return case


def minigalaxy_game_in_gog_games(home, tmp_path, machine, sketch):
    return ("prefix", homes.minigalaxy_game(str(home / "GOG Games"), "Marquell", 1207658924, sketch)), {}


FLATPAK_STEAM = ".var/app/com.valvesoftware.Steam"
FLATPAK_FAUGUS = ".var/app/io.github.Faugus.faugus-launcher"

# A case for each (module, place) of the declaration.
CASES = {
    ("plain_wine", "~/.wine"): prefix_in(".wine"),
    ("plain_wine", "$WINE_PREFIXES"): winetricks_prefixes_of_wine_prefixes,
    ("plain_wine", "$DATA/wineprefixes"): winetricks_prefixes_in_xdg_data_home,
    ("steam", "$STEAM_DIR"): steam_installed_in("elsewhere/Steam", {"STEAM_DIR": "{home}/elsewhere/Steam"}),
    ("steam", "~/.steam/steam"): steam_installed_in(".steam/steam"),
    ("steam", "~/.steam/root"): steam_installed_in(".steam/root"),
    ("steam", "~/.steam/debian-installation"): steam_installed_in(".steam/debian-installation"),
    ("steam", "$DATA/Steam"): steam_installed_in("xdg/data/Steam", {"XDG_DATA_HOME": "{home}/xdg/data"}),
    ("steam", "~/" + FLATPAK_STEAM + "/.local/share/Steam"): steam_installed_in(
        FLATPAK_STEAM + "/.local/share/Steam", sees_itself_as=".local/share/Steam"),
    ("steam", "~/" + FLATPAK_STEAM + "/data/Steam"): steam_installed_in(FLATPAK_STEAM + "/data/Steam"),
    ("steam", "~/snap/steam/common/.local/share/Steam"): steam_installed_in("snap/steam/common/.local/share/Steam"),
    ("steam", "~/.snap/data/steam/common/.local/share/Steam"): steam_installed_in(
        ".snap/data/steam/common/.local/share/Steam"),
    ("steam", "$STEAM_EXTRA_COMPAT_TOOLS_PATHS:"): steam_tools_in_extra_compat_tools_paths,
    ("steam", "/usr/share/steam/compatibilitytools.d"): steam_tools_of_the_system(
        "/usr/share/steam/compatibilitytools.d"),
    ("steam", "/usr/local/share/steam/compatibilitytools.d"): steam_tools_of_the_system(
        "/usr/local/share/steam/compatibilitytools.d"),
    ("lutris", "$CONFIG/lutris"): game_file_in(homes.lutris_game, "lutris", env="XDG_CONFIG_HOME"),
    ("lutris", "~/.var/app/net.lutris.Lutris/config/lutris"): game_file_in(
        homes.lutris_game, ".var/app/net.lutris.Lutris/config/lutris"),
    # Lutris 0.5.15 and later keep the settings with the data where there
    # is no settings folder.
    ("lutris", "$DATA/lutris"): game_file_in(homes.lutris_game, "lutris", env="XDG_DATA_HOME"),
    ("lutris", "~/.var/app/net.lutris.Lutris/data/lutris"): game_file_in(
        homes.lutris_game, ".var/app/net.lutris.Lutris/data/lutris"),
    ("lutris", "~/Games"): prefix_in("Games/marquell"),
    ("heroic", "$CONFIG/heroic"): game_file_in(homes.heroic_game, "heroic", env="XDG_CONFIG_HOME"),
    ("heroic", "~/.var/app/com.heroicgameslauncher.hgl/config/heroic"): game_file_in(
        homes.heroic_game, ".var/app/com.heroicgameslauncher.hgl/config/heroic"),
    ("heroic", "~/Games/Heroic/Prefixes"): prefix_in("Games/Heroic/Prefixes/Marquell"),
    ("umu", "~/Games/umu"): prefix_in("Games/umu/umu-default"),
    ("umu", "$UMU_FOLDERS_PATH/umu/compatibilitytools"): umus_protons_in_umu_folders_path("umu/compatibilitytools"),
    ("umu", "$UMU_FOLDERS_PATH/Steam/compatibilitytools.d"): umus_protons_in_umu_folders_path(
        "Steam/compatibilitytools.d"),
    ("umu", "$DATA/umu/compatibilitytools"): umus_protons_in_xdg_data_home,
    ("bottles", "$DATA/bottles"): bottle_in_data(None),
    ("bottles", "~/.var/app/com.usebottles.bottles/data/bottles"): bottle_in_data(".var/app/com.usebottles.bottles/data"),
    ("playonlinux", "~/.PlayOnLinux"): prefix_in(".PlayOnLinux/wineprefix/Marquell"),
    ("crossover", "~/.cxoffice"): prefix_in(".cxoffice/Marquell"),
    ("crossover", "/opt/cxoffice"): crossover_installed_in("/opt/cxoffice"),
    ("crossover", "~/cxoffice"): crossover_installed_in("cxoffice"),
    ("faugus", "$DATA/faugus-launcher"): game_file_in(faugus_game, "faugus-launcher", env="XDG_DATA_HOME"),
    ("faugus", "~/" + FLATPAK_FAUGUS + "/data/faugus-launcher"): game_file_in(
        faugus_game, FLATPAK_FAUGUS + "/data/faugus-launcher"),
    # Faugus Launcher before 2026 kept games.json in its config folder.
    ("faugus", "$CONFIG/faugus-launcher"): game_file_in(faugus_game, "faugus-launcher", env="XDG_CONFIG_HOME"),
    ("faugus", "~/" + FLATPAK_FAUGUS + "/config/faugus-launcher"): game_file_in(
        faugus_game, FLATPAK_FAUGUS + "/config/faugus-launcher"),
    ("faugus", "~/Faugus"): prefix_in("Faugus/marquell"),
    ("legendary", "$LEGENDARY_CONFIG_PATH"): legendarys_settings_in_legendary_config_path,
    ("legendary", "$CONFIG/legendary"): game_file_in(legendary_game, "legendary", env="XDG_CONFIG_HOME"),
    ("minigalaxy", "$CONFIG/minigalaxy"): minigalaxys_install_dir_in("minigalaxy", env="XDG_CONFIG_HOME"),
    ("minigalaxy", "~/.var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy"): minigalaxys_install_dir_in(
        ".var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy"),
    ("minigalaxy", "~/GOG Games"): minigalaxy_game_in_gog_games,
    ("wine_menus", "$DATA/applications/wine"): wines_menu_entry_in_xdg_data_home,
}

DECLARED = [(places, name, place) for places in (declared.PLAIN_WINE,) + declared.SOURCES for name, place in places]


def source_of(places):
    return getattr(importlib.import_module("marquell_config.sources." + places.module), places.source)


@pytest.mark.parametrize("places, name, place", DECLARED,
                         ids=["%s %s %s" % (places.module, name, place) for places, name, place in DECLARED])
def test_every_place_that_a_source_declares_is_searched(release, tmp_path, sketch, machine, wine, places, name, place):
    case = CASES.get((places.module, place))
    assert case is not None, "no case lays out %s's place %s (%s)" % (places.source, place, name)
    home = tmp_path / "home"
    home.mkdir()
    (kind, path), env = case(home, tmp_path, machine, sketch)
    game_launcher = source_of(places).NAME
    if kind == "prefix":
        # Set up by no build here: a game launcher's is refused, by name.
        homes.stamp_prefix(path, NO_BUILDS_STAMP)
        status, plan, output = players.dry_run(release, home, machine, **env)
        if game_launcher is None:
            assert status == 0 and plan["prefix"] == path, output
        else:
            # With what the game launcher's source says a player can do.
            advice = source_of(places).ADVICE
            assert status == 1 and "The Wine prefix %s belongs to %s" % (path, game_launcher) in output, output
            assert advice and advice in output, output
    else:
        prefix = sketch(str(tmp_path / "prefix"))
        homes.stamp_prefix(prefix, str(STAMP))
        status, _, output = players.dry_run(release, home, machine, WINEPREFIX=prefix, **env)
        lines = dict(line.split(": ", 1) for line in output.splitlines() if ": " in line
                     and not line.startswith("marquell-config: "))
        assert status == 0 and (lines["build owner"], lines["build folder"]) == (game_launcher, path), output


def test_every_case_is_of_a_declared_place():
    assert sorted(set(CASES) - {(places.module, place) for places, _, place in DECLARED}) == []


def every_source():
    """Every Source of the package's sources/, imported."""
    for module in pkgutil.iter_modules(sources.__path__):
        importlib.import_module("marquell_config.sources." + module.name)
    found, todo = [], [sources.Source]
    while todo:
        for subclass in todo.pop().__subclasses__():
            found.append(subclass)
            todo.append(subclass)
    return found


def test_every_source_is_declared_with_its_places():
    """Each in the table of sources whose modules the catalogue imports (or
    plain Wine's, always searched), reading its own places. (What a
    game launcher's source says a player can do is in the refusal of each
    of its prefixes' places above.)"""
    table = {source_of(places): places for places in declared.SOURCES}
    table[source_of(declared.PLAIN_WINE)] = declared.PLAIN_WINE
    for source in every_source():
        assert source in table, "%s is not in the table of sources" % source.__name__
        assert source.PLACES is table[source], "%s reads other places than its own" % source.__name__
        assert list(source.PLACES), "%s is searched nowhere" % source.__name__
