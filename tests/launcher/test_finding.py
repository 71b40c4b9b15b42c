"""Where the launcher finds the prefixes that hold Marquell's settings, on
homes as Steam and the launchers leave them."""

import json
import os
import subprocess
import sys

import pytest
import yaml

import homes
from marquell_config.plan import making as plan
from marquell_config.wine import prefix as prefixes
from marquell_config.wine.prefix import Prefix


def found(home):
    return sorted(prefix.path for prefix in homes.catalogue(home).search().prefixes)


def owners(home):
    return {prefix.path: (prefix.game_launcher, prefix.title, prefix.wanted_builds)
            for prefix in homes.catalogue(home).search().prefixes}


@pytest.mark.parametrize("place", [
    ".wine",
    ".local/share/wineprefixes/marquell",
    "Games/marquell",
    "Games/Heroic/Prefixes/default/Marquell",
    ".local/share/bottles/bottles/Marquell/",
    ".PlayOnLinux/wineprefix/Marquell",
    ".cxoffice/Marquell",
    "Games/umu-made/pfx",  # a prefix in the pfx folder of a launcher's folder
])
def test_a_prefix_in_a_usual_place_is_found(tmp_path, sketch, place):
    prefix = sketch(str(tmp_path / place))
    assert found(tmp_path) == [prefix.rstrip("/")]


def test_steams_linked_layout_finds_each_prefix_once_with_its_game(tmp_path, sketch):
    steam = homes.SteamHome(str(tmp_path))
    library = steam.add_library(str(tmp_path / "mnt" / "Games" / 'Steam "Library"'))
    first = steam.add_game(480, "Spacewar", sketch)
    second = steam.add_game(2000, "Marquell", sketch, library=library, version="GE-Proton8-25")
    # compatdata/APPID/version holds a prefix version: it names no build.
    assert owners(tmp_path) == {first: ("Steam", "Spacewar", []), second: ("Steam", "Marquell", [])}


def test_steam_names_the_protons_that_it_runs_the_game_with(tmp_path, sketch):
    """The game's own tool, then every game's (the one that last set the
    prefix up is Proton's own record in it: test_build_choice)."""
    steam = homes.SteamHome(str(tmp_path))
    record = str(tmp_path / "calls")
    valve = steam.add_proton("Proton 8.0", 1600000001, record, app=2348590)
    copy = steam.add_proton("Proton 8.0 copy", 1600000001, record)
    pfx = steam.add_game(480, "Spacewar", sketch, proton=copy)
    steam.map_tools({480: "proton_8", 0: "GE-Proton8-25"})
    assert owners(tmp_path) == {pfx: ("Steam", "Spacewar", [valve, "GE-Proton8-25"])}


# Where a Steam installation may be, each the only one of the home: its
# folder below the home, and the player's environment that leads there.
STEAM_ROOTS = {
    "~/.steam/steam, a folder of its own": (".steam/steam", {}),
    "~/.steam/root, a folder of its own": (".steam/root", {}),
    "~/.steam/debian-installation": (".steam/debian-installation", {}),
    "~/.local/share/Steam, not linked": (".local/share/Steam", {}),
    "Flatpak": (".var/app/com.valvesoftware.Steam/.local/share/Steam", {}),
    "Flatpak's data folder": (".var/app/com.valvesoftware.Steam/data/Steam", {}),
    "Snap's folder": ("snap/steam/common/.local/share/Steam", {}),
    "Snap's hidden folder": (".snap/data/steam/common/.local/share/Steam", {}),
    "STEAM_DIR": ("elsewhere/Steam", {"STEAM_DIR": "{home}/elsewhere/Steam"}),
    "XDG_DATA_HOME": ("elsewhere/Steam", {"XDG_DATA_HOME": "{home}/elsewhere"}),
}


@pytest.mark.parametrize("layout", sorted(STEAM_ROOTS) + ["library listed in another case, SteamApps"])
def test_steams_installations_and_libraries_are_found_as_steam_finds_them(tmp_path, sketch, layout):
    if layout in STEAM_ROOTS:
        relative, env = STEAM_ROOTS[layout]
        env = {name: value.format(home=tmp_path) for name, value in env.items()}
        steam = homes.SteamHome(str(tmp_path), linked=False, root=str(tmp_path / relative))
        if layout == "Flatpak":
            # The Flatpak's Steam sees its own folder as ~/.local/share/Steam.
            steam.libraries = [str(tmp_path / ".local" / "share" / "Steam")]
            steam.write_libraries()
    else:
        env = {}
        steam = homes.SteamHome(str(tmp_path))
    library = steam.root
    steamapps = "steamapps"
    if layout.startswith("library"):
        library = steam.add_library(str(tmp_path / "mnt" / "Games" / "SteamLibrary"), steamapps="SteamApps",
                                    listed_as=str(tmp_path / "mnt" / "games" / "steamlibrary"))
        steamapps = "SteamApps"
    pfx = steam.add_game(480, "Spacewar", sketch, library=library, steamapps=steamapps)
    # No games' prefixes: Steam's own, for its shader cache, and a copy of a
    # game's prefix put aside.
    sketch(steam.compatdata(0, steam.root) + "/pfx")
    sketch(steam.compatdata(480, library, steamapps) + ".bak/pfx")
    found = {prefix.path: prefix.title for prefix in homes.catalogue(tmp_path, **env).search().prefixes}
    assert found == {pfx: "Spacewar"}


def test_a_list_of_libraries_that_cannot_be_read_is_a_problem_not_a_silence(tmp_path, sketch):
    steam = homes.SteamHome(str(tmp_path))
    library = steam.add_library(str(tmp_path / "mnt" / "SteamLibrary"))
    steam.add_game(480, "Spacewar", sketch, library=library)
    for name in ("steamapps", "config"):
        homes.write(os.path.join(steam.root, name, "libraryfolders.vdf"), '"libraryfolders"\n{\n\t"0"\n\t{\n')
    catalogue = homes.catalogue(tmp_path)
    assert catalogue.search().prefixes == []
    (problem,) = catalogue.search().problems
    assert os.path.join(steam.root, "steamapps", "libraryfolders.vdf") in problem and "missed" in problem


@pytest.mark.parametrize("path", [
    "Games/マーク エル/prefix",
    "Games/" + "A very long folder name that PyYAML folds onto a second line " * 2 + "/prefix",
    "Games/Marquell's 'quoted' name/prefix",
])
def test_lutris_game_files_name_prefixes_that_a_line_reader_misses(tmp_path, sketch, path):
    prefix = sketch(str(tmp_path / path))
    homes.lutris_game(str(tmp_path), "marquell", prefix, version="lutris-GE-Proton8-26-x86_64")
    assert owners(tmp_path) == {prefix: ("Lutris", "marquell", ["lutris-GE-Proton8-26-x86_64"])}


def test_lutris_game_files_of_both_config_folders_are_read(tmp_path, sketch):
    old = sketch(str(tmp_path / "old-prefix"))
    new = sketch(str(tmp_path / "new-prefix"))
    homes.lutris_game(str(tmp_path), "old", old, config=str(tmp_path / ".config" / "lutris"))
    homes.lutris_game(str(tmp_path), "new", new, config=str(tmp_path / ".local" / "share" / "lutris"))
    assert found(tmp_path) == sorted([old, new])


@pytest.mark.parametrize("indent, final_newline", [(2, True), (None, False)])
def test_heroic_game_files_are_read_as_json(tmp_path, sketch, indent, final_newline):
    """Two games: one written on one line without a final newline must not
    swallow or be glued to the other."""
    first = sketch(str(tmp_path / 'Prefixes' / 'with "quotes" \\ and more'))
    second = sketch(str(tmp_path / "Prefixes" / "second"))
    homes.heroic_game(str(tmp_path), "Marquell", first, indent=indent, final_newline=final_newline,
                      bin_path="/x/tools/wine/Wine-GE/bin/wine")
    homes.heroic_game(str(tmp_path), "Other", second, indent=indent, final_newline=final_newline)
    assert owners(tmp_path)[first] == ("Heroic", "Marquell", ["/x/tools/wine/Wine-GE/bin/wine", "Wine-GE-Proton8-26"])
    assert found(tmp_path) == sorted([first, second])


def test_heroics_proton_prefix_is_the_pfx_inside_its_folder(tmp_path, sketch):
    folder = tmp_path / "Games" / "Heroic" / "Prefixes" / "default" / "Marquell"
    prefix = sketch(str(folder / "pfx"))
    homes.heroic_game(str(tmp_path), "Marquell", str(folder))
    assert found(tmp_path) == [prefix]


def test_a_bottle_is_its_own_prefix_and_names_its_runner(tmp_path, sketch):
    folder = homes.bottle(str(tmp_path), "Marquell", "soda-7.0-9", sketch)
    assert owners(tmp_path) == {folder: ("Bottles", "Marquell", ["soda-7.0-9"])}


def test_a_key_that_only_begins_like_marquells_is_not_its_settings(tmp_path, sketch, decoy_prefix):
    sketch(str(tmp_path / ".local" / "share" / "wineprefixes" / "trial"), source=decoy_prefix)
    with open(os.path.join(decoy_prefix, "user.reg"), encoding="utf-8") as file:
        saved = file.read()
    assert "[Software\\\\Tessaline\\\\MarquellTrial]" in saved and "Marquell]" in saved.split("[Software\\\\Notes]")[1]
    assert found(tmp_path) == []


def test_a_wineprefix_naming_steams_compatdata_folder_means_its_pfx(tmp_path, sketch):
    steam = homes.SteamHome(str(tmp_path))
    pfx = steam.add_game(480, "Spacewar", sketch)
    path, note, refusal = plan.named_prefix(steam.compatdata(480) + "/")
    assert (path, refusal) == (pfx, None)
    assert "pfx" in note
    assert homes.catalogue(tmp_path).about(path).game_launcher == "Steam"


@pytest.mark.parametrize("value, says", [
    ("relative/prefix", "full path"),
    ("/file", "is a file"),
    ("/missing/parent/prefix", "does not exist"),
])
def test_a_wineprefix_that_cannot_be_a_prefix_is_refused(tmp_path, value, says):
    (tmp_path / "file").write_text("not a folder")
    value = value if not value.startswith("/") else str(tmp_path) + value
    path, _, refusal = plan.named_prefix(value)
    assert path is None and says in refusal


def test_the_search_reads_each_prefix_once_on_steams_linked_layout(tmp_path, sketch, plain_prefix, monkeypatch):
    """~/.steam/steam and ~/.steam/root lead to ~/.local/share/Steam, which
    both its libraryfolders.vdf files list again; most prefixes there do
    not hold the settings, and each of them is still read once."""
    steam = homes.SteamHome(str(tmp_path))
    for app in range(10):
        steam.add_game(1000 + app, "Game %d" % app, lambda pfx: sketch(pfx, source=plain_prefix))
    holder = steam.add_game(2000, "Marquell", sketch)
    read = []
    original = prefixes.holds_marquell
    monkeypatch.setattr(prefixes, "holds_marquell", lambda path: read.append(path) or original(path))
    assert found(tmp_path) == [holder]
    assert len(read) == len(set(read)) == 11


def test_prefixes_reached_through_links_are_found_by_their_real_path_and_read_once(tmp_path, sketch, plain_prefix,
                                                                                  monkeypatch):
    """~/.wine and a winetricks prefix are links to Steam games' prefixes
    (one of them holding the settings): each is found once, by its real
    path, as the game launcher's, and read once, however many routes lead
    to it."""
    steam = homes.SteamHome(str(tmp_path))
    holder = steam.add_game(480, "Spacewar", sketch)
    other = steam.add_game(1000, "Game", lambda pfx: sketch(pfx, source=plain_prefix))
    os.symlink(holder, str(tmp_path / ".wine"))
    os.makedirs(str(tmp_path / ".local" / "share" / "wineprefixes"))
    os.symlink(other, str(tmp_path / ".local" / "share" / "wineprefixes" / "game"))
    os.symlink(holder, str(tmp_path / ".local" / "share" / "wineprefixes" / "marquell"))
    read = []
    original = prefixes.holds_marquell
    monkeypatch.setattr(prefixes, "holds_marquell", lambda files: read.append(files.path) or original(files))
    assert owners(tmp_path) == {holder: ("Steam", "Spacewar", [])}
    assert sorted(read) == sorted({holder, other})


def test_a_prefix_of_its_own_in_wineprefix_is_plain_wines(tmp_path, sketch):
    prefix = sketch(str(tmp_path / "mine"))
    assert homes.catalogue(tmp_path).about(prefix) == Prefix(prefix)


def xdg(tmp_path):
    """The player's XDG base folders, elsewhere than their defaults."""
    return {"XDG_CONFIG_HOME": str(tmp_path / "xdg" / "config"), "XDG_DATA_HOME": str(tmp_path / "xdg" / "data")}


@pytest.mark.parametrize("place", ["Lutris", "winetricks", "WINE_PREFIXES", "Bottles", "Heroic"])
def test_the_game_launchers_follow_the_xdg_base_folders(tmp_path, sketch, place):
    env = xdg(tmp_path)
    config, data = env["XDG_CONFIG_HOME"], env["XDG_DATA_HOME"]
    home = tmp_path / "home"
    if place == "Lutris":
        prefix = sketch(str(tmp_path / "Games" / "marquell"))
        homes.lutris_game(str(home), "marquell", prefix, config=os.path.join(config, "lutris"))
    elif place == "winetricks":
        prefix = sketch(os.path.join(data, "wineprefixes", "marquell"))
    elif place == "WINE_PREFIXES":
        env["WINE_PREFIXES"] = str(tmp_path / "my-prefixes")
        prefix = sketch(str(tmp_path / "my-prefixes" / "marquell"))
    elif place == "Bottles":
        prefix = homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch, data=data)
    else:
        prefix = sketch(str(tmp_path / "Prefixes" / "marquell"))
        homes.heroic_game(str(home), "Marquell", prefix, config=os.path.join(config, "heroic"))
    assert sorted(found.path for found in homes.catalogue(home, **env).search().prefixes) == [prefix]
    # Without the variables they are not there.
    assert [found.path for found in homes.catalogue(home).search().prefixes] == []


@pytest.mark.parametrize("place", ["Steam", "Lutris", "Heroic", "Bottles"])
def test_the_flatpaks_of_steam_lutris_heroic_and_bottles_are_read(tmp_path, sketch, place):
    flatpaks = {"Steam": ".var/app/com.valvesoftware.Steam/.local/share/Steam",
                "Lutris": ".var/app/net.lutris.Lutris/config/lutris",
                "Heroic": ".var/app/com.heroicgameslauncher.hgl/config/heroic",
                "Bottles": ".var/app/com.usebottles.bottles/data"}
    folder = str(tmp_path / flatpaks[place])
    if place == "Steam":
        prefix = homes.SteamHome(str(tmp_path), linked=False, root=folder).add_game(480, "Spacewar", sketch)
    elif place == "Lutris":
        prefix = sketch(str(tmp_path / "Games" / "elsewhere" / "marquell"))
        homes.lutris_game(str(tmp_path), "marquell", prefix, config=folder)
    elif place == "Heroic":
        prefix = sketch(str(tmp_path / "Games" / "elsewhere" / "marquell"))
        homes.heroic_game(str(tmp_path), "Marquell", prefix, config=folder)
    else:
        prefix = homes.bottle(str(tmp_path), "Marquell", "soda-7.0-9", sketch, data=folder)
    assert owners(tmp_path)[prefix][0] == place


def test_heroics_default_prefix_serves_a_game_without_one_of_its_own(tmp_path, sketch):
    prefix = sketch(str(tmp_path / "Shared" / "prefix"))
    homes.heroic_game(str(tmp_path), "Marquell", None)
    homes.write(str(tmp_path / ".config" / "heroic" / "config.json"),
                json.dumps({"defaultSettings": {"winePrefix": "~/Shared/prefix", "defaultWinePrefixDir": "~/Nothing"},
                            "version": "v0"}))
    assert owners(tmp_path) == {prefix: ("Heroic", "Marquell", ["/usr/bin/wine", "Wine-GE-Proton8-26"])}


def test_heroic_games_are_named_by_their_stores(tmp_path, sketch):
    config = tmp_path / ".config" / "heroic"
    prefixes = {app: sketch(str(tmp_path / "Prefixes" / app)) for app in ("epic1", "gog2", "amazon3", "added4")}
    for app, prefix in prefixes.items():
        homes.heroic_game(str(tmp_path), app, prefix)
    homes.write(str(config / "legendaryConfig" / "legendary" / "installed.json"),
                json.dumps({"epic1": {"app_name": "epic1", "title": "Marquell (Epic)", "install_path": "/x"}}))
    homes.write(str(config / "store_cache" / "gog_library.json"),
                json.dumps({"games": [{"app_name": "gog2", "title": "Marquell (GOG)"}], "__timestamp": {}}))
    homes.write(str(config / "nile_config" / "nile" / "library.json"),
                json.dumps([{"product": {"id": "amazon3", "title": "Marquell (Amazon)"}}]))
    homes.write(str(config / "sideload_apps" / "library.json"),
                json.dumps({"games": [{"app_name": "added4", "title": "マーク エル", "install": {}}]}))
    titles = {path: title for path, (_, title, _) in owners(tmp_path).items()}
    assert titles == {prefixes["epic1"]: "Marquell (Epic)", prefixes["gog2"]: "Marquell (GOG)",
                      prefixes["amazon3"]: "Marquell (Amazon)", prefixes["added4"]: "マーク エル"}


def test_lutris_takes_its_games_from_its_library_with_their_names(tmp_path, sketch):
    """pga.db names the games and their files; a file that no installed
    game's row names is not one of its games (Lutris never reads it)."""
    data = str(tmp_path / ".local" / "share")
    listed = sketch(str(tmp_path / "Games" / "listed"))
    gone = sketch(str(tmp_path / "Games" / "elsewhere" / "uninstalled"))
    stale = sketch(str(tmp_path / "Games" / "elsewhere" / "stale"))
    games = [{"name": "Marquell: the Game", "slug": "marquell", "directory": str(tmp_path / "Games" / "listed"),
              "game_file": homes.lutris_game(str(tmp_path), "marquell", listed)},
             {"name": "Removed", "slug": "removed", "installed": 0,
              "game_file": homes.lutris_game(str(tmp_path), "removed", gone)}]
    homes.lutris_game(str(tmp_path), "stale", stale)
    homes.lutris_library(data, games)
    assert {path: title for path, (_, title, _) in owners(tmp_path).items()} == {listed: "Marquell: the Game"}


@pytest.mark.parametrize("layout", ["prefix above the program", "prefix in the game folder's pfx",
                                    "XDG folders"])
def test_lutris_finds_a_games_prefix_around_its_program_in_the_folder_its_library_keeps(tmp_path, sketch, layout):
    """A game file without a prefix and with a relative program: Lutris
    takes the program in the game's folder, and the prefix around it."""
    env = xdg(tmp_path) if layout == "XDG folders" else {}
    config = os.path.join(env.get("XDG_CONFIG_HOME", str(tmp_path / ".config")), "lutris")
    data = env.get("XDG_DATA_HOME", str(tmp_path / ".local" / "share"))
    folder = tmp_path / "Games" / "marquell"
    if layout == "prefix in the game folder's pfx":
        prefix = sketch(str(folder / "pfx"))
        exe = "installer/Marquell.exe"
    else:
        prefix = sketch(str(folder))
        exe = "drive_c/Program Files/Marquell/Marquell.exe"
    os.makedirs(os.path.join(prefix, "drive_c"), exist_ok=True)
    game = homes.lutris_game(str(tmp_path), "marquell", None, config=config, exe=exe)
    homes.lutris_library(data, [{"name": "Marquell", "slug": "marquell", "directory": str(folder), "game_file": game}])
    found = {prefix.path: prefix.title for prefix in homes.catalogue(tmp_path, **env).search().prefixes}
    assert found == {prefix: "Marquell"}


def test_a_library_that_cannot_be_read_is_a_problem(tmp_path):
    data = str(tmp_path / ".local" / "share")
    homes.write(os.path.join(data, "lutris", "pga.db"), "not a database, cut short by a full disk")
    catalogue = homes.catalogue(tmp_path)
    (problem,) = catalogue.search().problems
    assert "pga.db could not be read" in problem


# The game launchers whose every place lies in the home (Steam's and
# CrossOver's include the system's folders, which a machine may have).
IN_THE_HOME = ("lutris", "heroic", "umu", "bottles", "playonlinux", "wine_menus")


@pytest.mark.parametrize("folders, imported", [
    ([], []),
    ([".PlayOnLinux"], ["playonlinux"]),
    ([".config/heroic", ".local/share/bottles"], ["bottles", "heroic"]),
    (["Games"], ["lutris"]),  # where Lutris puts its games
    (["Games/umu"], ["lutris", "umu"]),  # umu's, in Lutris's folder of games
    ([".local/share/applications/wine"], ["wine_menus"]),
])
def test_a_game_launcher_whose_folders_are_not_there_costs_no_import(tmp_path, folders, imported):
    home = tmp_path / "home"
    home.mkdir()
    for folder in folders:
        (home / folder).mkdir(parents=True)
    script = ("import sys; sys.path.insert(0, %r)\n"
              "from marquell_config.search.catalogue import Catalogue\n"
              "from marquell_config.host import Home\n"
              "Catalogue(Home(%r, {}), None).search().prefixes\n"
              "print(' '.join(sorted(name.rsplit('.', 1)[1] for name in sys.modules\n"
              "                      if name.startswith('marquell_config.sources.'))))"
              % (os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "linux"), str(home)))
    done = subprocess.run([sys.executable, "-E", "-S", "-c", script], stdout=subprocess.PIPE, universal_newlines=True,
                          check=True)
    assert [name for name in done.stdout.split() if name in IN_THE_HOME] == sorted(imported)


# --- Every place of the game launchers' lists -------------------------------
# Each row lays out a home in which one place of a game launcher's list is
# the only way to the prefix with Marquell's settings: (the prefix, its game
# launcher, the player's environment).

def elsewhere(home):
    """XDG base folders set elsewhere than their defaults, holding nothing."""
    return {"XDG_CONFIG_HOME": str(home / "xdg" / "config"), "XDG_DATA_HOME": str(home / "xdg" / "data")}


def winetricks_in_the_default_folder_while_xdg_data_home_is_elsewhere(home, sketch):
    return sketch(str(home / ".local" / "share" / "wineprefixes" / "marquell")), None, elsewhere(home)


def lutris_in_the_default_folders_while_the_xdg_ones_are_elsewhere(home, sketch):
    prefix = sketch(str(home / "Prefixes" / "marquell"))
    homes.lutris_game(str(home), "marquell", prefix)
    return prefix, "Lutris", elsewhere(home)


def lutris_settings_kept_with_its_data(home, sketch):
    """Lutris 0.5.15 and later, without ~/.config/lutris: system.yml in its
    data folder names where new games go."""
    prefix = sketch(str(home / "Jeux" / "marquell"))
    homes.write(str(home / ".local" / "share" / "lutris" / "system.yml"),
                yaml.safe_dump({"system": {"game_path": str(home / "Jeux")}}, default_flow_style=False))
    return prefix, "Lutris", {}


def lutris_game_path_with_a_tilde(home, sketch):
    prefix = sketch(str(home / "Jeux" / "marquell"))
    homes.write(str(home / ".config" / "lutris" / "system.yml"),
                yaml.safe_dump({"system": {"game_path": "~/Jeux"}}, default_flow_style=False))
    return prefix, "Lutris", {}


def lutris_prefix_with_a_tilde(home, sketch):
    prefix = sketch(str(home / "Prefixes" / "marquell"))
    homes.lutris_game(str(home), "marquell", "~/Prefixes/marquell")
    return prefix, "Lutris", {}


def lutris_library_folder_with_a_tilde(home, sketch):
    """A game without a prefix, its relative program in the folder that
    pga.db writes with ~."""
    prefix = sketch(str(home / "Prefixes" / "marquell"))
    os.makedirs(os.path.join(prefix, "drive_c"), exist_ok=True)
    game = homes.lutris_game(str(home), "marquell", None, exe="drive_c/Marquell/Marquell.exe")
    homes.lutris_library(str(home / ".local" / "share"), [{"name": "Marquell", "slug": "marquell",
                                                          "directory": "~/Prefixes/marquell", "game_file": game}])
    return prefix, "Lutris", {}


def heroic_in_the_default_folder_while_xdg_config_home_is_elsewhere(home, sketch):
    prefix = sketch(str(home / "Prefixes" / "marquell"))
    homes.heroic_game(str(home), "Marquell", prefix)
    return prefix, "Heroic", elsewhere(home)


def heroic_new_games_prefixes_folder(home, sketch, key="defaultWinePrefixDir"):
    prefix = sketch(str(home / "HeroicPrefixes" / "Marquell"))
    homes.write(str(home / ".config" / "heroic" / "config.json"),
                json.dumps({"defaultSettings": {key: "~/HeroicPrefixes"}, "version": "v0"}))
    return prefix, "Heroic", {}


def heroic_new_games_prefixes_folder_under_the_older_key(home, sketch):
    return heroic_new_games_prefixes_folder(home, sketch, key="defaultWinePrefix")


def bottles_flatpak(home, sketch):
    folder = homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch,
                          data=str(home / ".var" / "app" / "com.usebottles.bottles" / "data"))
    return folder, "Bottles", {}


def bottles_custom_folder(home, sketch):
    """data.yml's custom_bottles_path: the bottles are there, not in
    bottles/."""
    folder = homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch, data=str(home / "scratch"))
    custom = str(home / "Bottles on a big drive")
    os.rename(os.path.dirname(folder), custom)
    homes.write(str(home / ".local" / "share" / "bottles" / "data.yml"),
                homes.bottles_yaml({"custom_bottles_path": custom}))
    return os.path.join(custom, "Marquell"), "Bottles", {}


def bottles_moved_bottle(home, sketch):
    """A bottle kept elsewhere, which leaves a placeholder.yml naming it."""
    folder = homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch, data=str(home / "scratch"))
    moved = str(home / "Moved" / "Marquell")
    os.renames(folder, moved)
    homes.write(str(home / ".local" / "share" / "bottles" / "bottles" / "Marquell" / "placeholder.yml"),
                homes.bottles_yaml({"Path": os.path.join(moved, "bottle.yml")}))
    return moved, "Bottles", {}


def bottles_of_the_steam_environment(home, sketch):
    folder = sketch(str(home / ".local" / "share" / "bottles" / "steam" / "Marquell"))
    return folder, "Bottles", {}


def bottles_in_the_default_folder_while_xdg_data_home_is_elsewhere(home, sketch):
    return homes.bottle(str(home), "Marquell", "soda-7.0-9", sketch), "Bottles", elsewhere(home)


PREFIX_PLACES = [winetricks_in_the_default_folder_while_xdg_data_home_is_elsewhere,
                 lutris_in_the_default_folders_while_the_xdg_ones_are_elsewhere, lutris_settings_kept_with_its_data,
                 lutris_game_path_with_a_tilde, lutris_prefix_with_a_tilde, lutris_library_folder_with_a_tilde,
                 heroic_in_the_default_folder_while_xdg_config_home_is_elsewhere, heroic_new_games_prefixes_folder,
                 heroic_new_games_prefixes_folder_under_the_older_key, bottles_flatpak, bottles_custom_folder,
                 bottles_moved_bottle, bottles_of_the_steam_environment,
                 bottles_in_the_default_folder_while_xdg_data_home_is_elsewhere]


@pytest.mark.parametrize("place", PREFIX_PLACES, ids=[place.__name__ for place in PREFIX_PLACES])
def test_every_place_of_a_game_launchers_list_of_prefixes_is_searched(tmp_path, sketch, place):
    home = tmp_path / "home"
    prefix, game_launcher, env = place(home, sketch)
    found = [(prefix.path, prefix.game_launcher) for prefix in homes.catalogue(home, **env).search().prefixes]
    assert found == [(prefix.rstrip("/"), game_launcher)]
