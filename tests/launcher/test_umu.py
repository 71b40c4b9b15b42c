"""umu-launcher's prefixes and Protons, laid out as umu_run.py and
umu_consts.py make them (the prefix folder with its pfx link to itself, the
Protons in umu's and Steam's tools folders), and the prefix that current
Lutris leaves to umu for a Proton game without one of its own."""

import os
import sqlite3

import pytest

import homes
import players
from marquell_config.wine.build_choice import choose_build


def umu_prefix(home, game_id, sketch, proton=None, source=None):
    """A prefix as umu's setup_pfx makes it, ~/Games/umu/GAMEID with its
    pfx a link to "." (and the Proton's own files beside the registry:
    config_info naming the Proton that set it up, when given)."""
    folder = os.path.join(home, "Games", "umu", game_id)
    sketch(folder, source=source)
    os.symlink(".", os.path.join(folder, "pfx"))
    for name in ("shadercache", "gstreamer-1.0"):
        os.makedirs(os.path.join(folder, name))
    open(os.path.join(folder, "tracked_files"), "w").close()
    if proton:
        homes.write(os.path.join(folder, "version"), "GE-Proton9-20\n")
        homes.write(os.path.join(folder, "config_info"), "\n".join(
            ["GE-Proton9-20", os.path.join(proton, "files", "share", "fonts") + "/",
             os.path.join(proton, "files", "lib") + "/", os.path.join(proton, "files", "lib64") + "/", ""]))
    return folder


def found_and_chosen(home, **env):
    catalogue = homes.catalogue(home, **env)
    (prefix,) = catalogue.search().prefixes
    return prefix, choose_build(prefix, False, catalogue.builds, catalogue.system_wine())


@pytest.mark.parametrize("named", ["umu's", "Steam's"])
@pytest.mark.parametrize("folders", ["default", "XDG_DATA_HOME", "UMU_FOLDERS_PATH"])
def test_umus_prefix_runs_with_the_proton_that_set_it_up(tmp_path, sketch, folders, named):
    """Two copies of one GE-Proton, umu's UMU-Latest and Steam's tool: the
    one that the prefix's config_info names runs it."""
    home = str(tmp_path / "home")
    env = {}
    data = os.path.join(home, ".local", "share")
    if folders == "XDG_DATA_HOME":
        data = env["XDG_DATA_HOME"] = str(tmp_path / "data")
    elif folders == "UMU_FOLDERS_PATH":
        data = env["UMU_FOLDERS_PATH"] = str(tmp_path / "umu-folders")
    record = str(tmp_path / "calls")
    copies = {"umu's": homes.add_tool(os.path.join(data, "umu", "compatibilitytools"), "UMU-Latest", 1700000001,
                                      record),
              "Steam's": homes.add_tool(os.path.join(data, "Steam", "compatibilitytools.d"), "GE-Proton9-20",
                                        1700000001, record)}
    prefix = umu_prefix(home, "umu-default", sketch, proton=copies[named])
    homes.stamp_prefix(prefix, "1700000001")
    found, choice = found_and_chosen(home, **env)
    assert (found.path, found.game_launcher, found.title) == (prefix, "umu", "umu-default")
    assert choice.build.folder == copies[named] and not choice.updates_prefix


def test_without_config_info_umus_own_proton_comes_before_a_copy_elsewhere(tmp_path, sketch):
    home = str(tmp_path)
    record = str(tmp_path / "calls")
    data = os.path.join(home, ".local", "share")
    homes.add_tool(os.path.join(data, "Steam", "compatibilitytools.d"), "GE-Proton9-20", 1700000001, record)
    own = homes.add_tool(os.path.join(data, "umu", "compatibilitytools"), "UMU-Latest", 1700000001, record)
    homes.stamp_prefix(umu_prefix(home, "umu-1091500", sketch), "1700000001")
    _, choice = found_and_chosen(home)
    assert choice.build.folder == own and "umu's own builds" in str(choice.why)


def lutris_umu_game(home, slug, name, version=None, service=None):
    """A Lutris game without a prefix of its own (its program's folder holds
    none), with the Wine version given (none: Lutris' default, ge-proton),
    from the store service."""
    game = homes.lutris_game(home, slug, None, exe=os.path.join(home, "Games", slug, slug + ".exe"),
                             version=version)
    path = os.path.join(home, ".local", "share", "lutris", "pga.db")
    if not os.path.exists(path):
        homes.lutris_library(os.path.join(home, ".local", "share"), [])
    with sqlite3.connect(path) as database:
        database.execute("INSERT INTO games (name, slug, runner, directory, installed, configpath, service) "
                         "VALUES (?, ?, 'wine', ?, 1, ?, ?)", (name, slug, os.path.join(home, "Games", slug),
                                                               os.path.basename(game)[: -len(".yml")], service))
    database.close()


@pytest.mark.parametrize("version, service, place", [
    (None, None, "Games/umu/umu-default"),  # Lutris' default version, ge-proton
    ("ge-proton", None, "Games/umu/umu-default"),
    ("GE-Proton9-20", None, "Games/umu/umu-default"),  # a Proton among Lutris' runners
    ("ge-proton", "gog", "Games/gog"),  # umu's prefix for the store that Lutris names
    ("ge-proton", "humblebundle", "Games/humble"),
])
def test_lutris_leaves_a_proton_game_without_a_prefix_to_umus(tmp_path, sketch, version, service, place):
    home = str(tmp_path)
    record = str(tmp_path / "calls")
    proton = homes.proton_build(os.path.join(home, ".local", "share", "lutris", "runners", "wine", "GE-Proton9-20"),
                                1700000001, record)
    if place == "Games/umu/umu-default":
        prefix = umu_prefix(home, "umu-default", sketch, proton=proton)
    else:
        prefix = sketch(os.path.join(home, place))
        os.symlink(".", os.path.join(prefix, "pfx"))
    lutris_umu_game(home, "marquell", "Marquell: the Game", version=version, service=service)
    catalogue = homes.catalogue(home)
    (found,) = catalogue.search().prefixes
    assert (found.path, found.game_launcher, found.title) == (prefix, "Lutris", "Marquell: the Game")
    if place == "Games/umu/umu-default":
        assert choose_build(found, False, catalogue.builds, None).recorded[0] == proton


def test_games_that_share_umus_default_prefix_are_all_named(tmp_path, sketch):
    home = str(tmp_path)
    prefix = umu_prefix(home, "umu-default", sketch)
    lutris_umu_game(home, "first", "First Game")
    lutris_umu_game(home, "second", "Second Game", version="ge-proton")
    (found,) = homes.catalogue(home).search().prefixes
    assert (found.path, found.title) == (prefix, "First Game, Second Game")


def test_a_game_of_a_wine_runner_is_not_one_of_umus(tmp_path, sketch):
    home = str(tmp_path)
    homes.lutris_runner(home, "wine-ge-8-26", 1600000003, str(tmp_path / "calls"))
    prefix = umu_prefix(home, "umu-default", sketch)
    lutris_umu_game(home, "marquell", "Marquell", version="wine-ge-8-26")
    (found,) = homes.catalogue(home).search().prefixes
    assert (found.path, found.game_launcher, found.title) == (prefix, "umu", "umu-default")


def test_umus_prefix_of_a_proton_not_here_is_left_alone_with_umus_advice(release, tmp_path, sketch):
    home = tmp_path / "home"
    prefix = umu_prefix(str(home), "umu-default", sketch)
    homes.stamp_prefix(prefix, "1234567890")
    status, output = players.start([players.launcher(release)], home)
    assert status == 1 and "belongs to umu" in output and "umu-run" in output, output
