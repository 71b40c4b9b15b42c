"""Faugus Launcher's games, from the release as a player starts it, on homes
laid out as Faugus Launcher and the umu-run it runs leave them (Faugus/
faugus-launcher 5b2316c: faugus/path_manager.py's GAMES_JSON, PREFIXES_DIR
and CONFIG_FILE_DIR, faugus/launcher.py's update_prefix_entry and
run_file, faugus/utils.py's resolve_protonpath; the versions before the
move to the data folder, 6e2c552^ faugus/path_manager.py
_migrate_legacy_paths, and of 2025, d84ba05 faugus_launcher.py: games.json
and config.ini in the config folder, prefixes in its prefixes/): each
place where Faugus keeps its games or prefixes, a case where it alone
leads to the prefix, with the game's title and the Proton its runner
names."""

import json
import os

import pytest

import homes
import players

STAMP = 1700000020


def steam_tools(home, record):
    """Faugus' Protons, in Steam's compatibilitytools.d (its
    COMPATIBILITY_DIRS): GE-Proton9-20, and the copy of the same release
    that its "Proton-GE Latest" runner keeps, of the same stamp."""
    tools = os.path.join(home, ".local", "share", "Steam", "compatibilitytools.d")
    return {name: homes.add_tool(tools, name, STAMP, record) for name in ("GE-Proton9-20", "Proton-GE Latest")}


def default_prefix(home, config):
    """Faugus' settings naming its folder of new prefixes, as its
    ConfigManager writes config.json."""
    folder = os.path.join(home, "Games", "Faugus prefixes")
    homes.write(os.path.join(config, "config.json"), json.dumps(
        {"auto-close-on-launch": "False", "default-prefix": folder, "default-runner": "Proton-CachyOS Latest"},
        indent=4))
    return folder


def older_default_prefix(home, config):
    """An older Faugus' settings, config.ini's key=value lines as its
    save_config wrote them (d84ba05 faugus_launcher.py: default-prefix in
    double quotes)."""
    folder = os.path.join(home, "Games", "Faugus prefixes")
    homes.write(os.path.join(config, "config.ini"), 'close-onlaunch=False\ndefault-prefix="%s"\nmangohud=False\n'
                'default-runner="GE-Proton"\n' % folder)
    return folder


# Where the game's prefix and games.json are, in a home (a function of the
# home), and the games.json folder (None: no games.json, the prefix found by
# its folder alone, named by it).
PLACES = {
    "games.json in the data folder, ~/Faugus": (
        lambda home: os.path.join(home, "Faugus", "marquell-夜の章"),
        lambda home: os.path.join(home, ".local", "share", "faugus-launcher")),
    "the Flatpak's games.json": (
        lambda home: os.path.join(home, "Faugus", "marquell-夜の章"),
        lambda home: os.path.join(home, ".var", "app", "io.github.Faugus.faugus-launcher", "data", "faugus-launcher")),
    "an older Faugus' games.json, in the config folder": (
        lambda home: os.path.join(home, "Faugus", "marquell-夜の章"),
        lambda home: os.path.join(home, ".config", "faugus-launcher")),
    "a prefix that games.json names elsewhere": (
        lambda home: os.path.join(home, "ゲーム", "Marquell"),
        lambda home: os.path.join(home, ".local", "share", "faugus-launcher")),
    "~/Faugus without games.json": (lambda home: os.path.join(home, "Faugus", "marquell-夜の章"), None),
    "the folder that config.json's default-prefix names": (
        lambda home: os.path.join(default_prefix(home, os.path.join(home, ".config", "faugus-launcher")), "default"),
        None),
    "the folder that an older Faugus' config.ini names": (
        lambda home: os.path.join(older_default_prefix(home, os.path.join(home, ".config", "faugus-launcher")),
                                  "marquell-夜の章"), None),
    "the prefixes folder of the versions of 2025": (
        lambda home: os.path.join(home, ".config", "faugus-launcher", "prefixes", "marquell-夜の章"), None),
}


@pytest.mark.parametrize("place", sorted(PLACES))
def test_faugus_games_prefix_is_found_with_its_title_and_runner(release, tmp_path, sketch, place):
    home = str(tmp_path / "home")
    record = str(tmp_path / "calls")
    tools = steam_tools(home, record)
    prefix_of, games = PLACES[place]
    prefix = homes.umu_folder(prefix_of(home), sketch)
    homes.stamp_prefix(prefix, str(STAMP))
    if games:
        homes.faugus_games(games(home), [
            {"title": "Other game", "prefix": os.path.join(home, "Faugus", "other"), "runner": "GE-Proton9-20"},
            {"title": "Marquell: 夜の章", "prefix": prefix, "runner": "Proton-GE Latest"},
            {"title": "A Linux game", "prefix": "", "runner": "Linux-Native"}])
    status, _, output = players.dry_run(release, home)
    plan = players.plan(output)
    assert status == 0 and plan["prefix"] == prefix, output
    if games:
        # The runner that games.json names decides between the two copies.
        assert plan["game"] == "Marquell: 夜の章 (Faugus Launcher)"
        assert plan["build folder"] == tools["Proton-GE Latest"] and plan["build hints"] == '"Proton-GE Latest"'
    else:
        assert plan["game"] == "%s (Faugus Launcher)" % os.path.basename(prefix)


@pytest.mark.parametrize("recorded", [True, False])
@pytest.mark.parametrize("runner, tool", [
    ("", "UMU-Latest"),  # umu's own UMU-Proton, which umu keeps in its compatibilitytools
    ("GE-Proton9-20", "GE-Proton9-20"),
])
def test_the_proton_that_set_a_faugus_prefix_up_is_its_own_record_before_the_runner(release, tmp_path, sketch,
                                                                                  runner, tool, recorded):
    """Started once (umu ran its Proton there), the prefix records the
    Proton that set it up; the game's runner is then only a hint, which
    decides where there is no record (an empty runner meaning umu's
    UMU-Latest), among copies of one release."""
    home = str(tmp_path / "home")
    record = str(tmp_path / "calls")
    tools = steam_tools(home, record)
    tools["UMU-Latest"] = homes.add_tool(os.path.join(home, ".local", "share", "umu", "compatibilitytools"),
                                         "UMU-Latest", STAMP, record)
    prefix = homes.umu_folder(os.path.join(home, "Faugus", "marquell"), sketch,
                              proton=tools[tool] if recorded else None)
    homes.stamp_prefix(prefix, str(STAMP))
    homes.faugus_games(os.path.join(home, ".local", "share", "faugus-launcher"),
                       [{"title": "Marquell", "prefix": prefix, "runner": runner}])
    status, _, output = players.dry_run(release, home)
    plan = players.plan(output)
    assert status == 0 and plan["build folder"] == tools[tool], output
    if recorded:
        assert plan["proton record"].startswith('"%s"' % tools[tool])
    else:
        assert plan["proton record"] == "none" and plan["build hints"] == '"%s"' % tool


def test_a_faugus_prefix_of_a_proton_not_here_is_left_alone_with_faugus_advice(release, tmp_path, sketch):
    home = str(tmp_path / "home")
    prefix = homes.umu_folder(os.path.join(home, "Faugus", "marquell"), sketch)
    homes.stamp_prefix(prefix, "1234567890")
    homes.faugus_games(os.path.join(home, ".local", "share", "faugus-launcher"),
                       [{"title": "Marquell", "prefix": prefix, "runner": "GE-Proton8-1"}])
    status, output = players.start([players.launcher(release)], home)
    from marquell_config.sources.faugus import Faugus

    assert status == 1 and 'belongs to Faugus Launcher (the game "Marquell")' in output, output
    assert " ".join(Faugus.ADVICE.split()) in " ".join(output.split())
