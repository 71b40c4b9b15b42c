"""Legendary's games (without Heroic), from the release as a player starts
it, on homes laid out as Legendary leaves them (derrod/legendary 42af7b5:
legendary/lfs/lgndry.py for its folder, config.ini and installed.json;
legendary/core.py get_app_environment and get_launch_parameters for the
settings that name a game's prefix and Wine; README.md's "Config file"):
each setting that names a prefix, a case where it alone leads to it, with
the game's title and the Wine its settings name."""

import os

import pytest

import homes
import players

APP = "Eider"  # an app name, as Epic's are


# The settings of config.ini that lead to the game's prefix, {section: {key:
# value}} with "{prefix}" for its folder; and the folder that the prefix is
# below it ("pfx" for a Proton's data folder).
SETTINGS = {
    "[AppName.env] WINEPREFIX": ({APP + ".env": {"WINEPREFIX": "{prefix}"}}, ""),
    "[AppName] wine_prefix": ({APP: {"wine_prefix": "{prefix}", "offline": "true"}}, ""),
    "[AppName.env] STEAM_COMPAT_DATA_PATH, Proton's": ({APP + ".env": {"STEAM_COMPAT_DATA_PATH": "{prefix}"}}, "pfx"),
    "[default.env] WINEPREFIX, every game's": ({"default.env": {"WINEPREFIX": "{prefix}"}}, ""),
    "[default] wine_prefix, as its README has it": ({"default": {"wine_prefix": "{prefix}"}}, ""),
    "~ in the path": ({APP + ".env": {"WINEPREFIX": "~/Games/epic/マーク エル"}}, ""),
}


@pytest.mark.parametrize("setting", sorted(SETTINGS))
@pytest.mark.parametrize("where", ["~/.config/legendary", "XDG_CONFIG_HOME", "LEGENDARY_CONFIG_PATH"])
def test_legendarys_game_prefix_is_found_with_its_title(release, tmp_path, sketch, machine, wine, setting, where):
    home = tmp_path / "home"
    sections, below = SETTINGS[setting]
    folder = str(home / "Games" / "epic" / "マーク エル")
    prefix = sketch(os.path.join(folder, below) if below else folder)
    env = {}
    config = str(home / ".config" / "legendary")
    if where == "XDG_CONFIG_HOME":
        env["XDG_CONFIG_HOME"] = str(tmp_path / "config")
        config = os.path.join(env["XDG_CONFIG_HOME"], "legendary")
    elif where == "LEGENDARY_CONFIG_PATH":
        config = env["LEGENDARY_CONFIG_PATH"] = str(tmp_path / "legendary settings")
    homes.legendary_config(config, {section: {key: value.format(prefix=folder) for key, value in values.items()}
                                    for section, values in sections.items()}, {APP: "Marquell: the Legendary Cut"})
    status, _, output = players.dry_run(release, home, machine, **env)
    plan = players.plan(output)
    assert status == 0 and plan["prefix"] == prefix, output
    assert plan["game"] == "Marquell: the Legendary Cut (Legendary)"
    # No wine_executable: the wine on the PATH, which set the prefix up.
    assert plan["build hints"] == '"system"' and plan["build owner"] == "system"


def test_a_games_own_settings_come_before_every_games(release, tmp_path, sketch, machine, wine):
    """[AppName.env] over [default.env]; the games that share the default
    prefix are all named; the Wine that wine_executable names is the hint."""
    home = tmp_path / "home"
    own = sketch(str(home / "Games" / "own"))
    shared = sketch(str(home / "Games" / "shared"))
    wine_build = homes.fake_build(str(tmp_path / "wine-ge"), 1600000009, str(tmp_path / "calls"))
    homes.legendary_config(str(home / ".config" / "legendary"), {
        "default.env": {"WINEPREFIX": shared},
        APP + ".env": {"WINEPREFIX": own},
        APP: {"wine_executable": os.path.join(wine_build, "bin", "wine")},
        "Fennec": {"start_params": "-windowed"},
    }, {APP: "Marquell", "Fennec": "Rocket Game", "Sugar": "Another Game"})
    from marquell_config.search.catalogue import Catalogue
    from marquell_config.host import Home

    found = {prefix.path: (prefix.title, prefix.wanted_builds)
             for prefix in Catalogue(Home(str(home), {}), None).search().prefixes}
    assert found == {own: ("Marquell", [os.path.join(wine_build, "bin", "wine")]),
                     shared: ("Rocket Game, Another Game", ["system"])}


def test_legendarys_settings_that_cannot_be_read_are_a_problem(release, tmp_path, sketch, machine, wine):
    home = tmp_path / "home"
    homes.write(str(home / ".config" / "legendary" / "config.ini"), "[Eider.env]\nWINEPREFIX = /a\n[Eider.env]\n")
    status, output = players.start([players.launcher(release)], home, machine)
    assert status == 1 and "Legendary's settings" in output and "could not be read" in output, output
