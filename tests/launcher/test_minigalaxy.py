"""Minigalaxy's Windows games, from the release as a player starts it, on
homes laid out as Minigalaxy leaves them (sharkwouter/minigalaxy b8f5077:
minigalaxy/paths.py's CONFIG_DIR and DEFAULT_INSTALL_DIR, config.py's
install_dir, installer.py's extract_by_wine for the game's prefix/,
ui/library.py's get_installed_windows_games for the game's name,
launcher.py's get_wine_path for its Wine): each place, a case where it
alone leads to the prefix, with the game's name and its Wine."""

import os

import pytest

import homes
import players

NAME = "Marquell: Director's Cut"


# Minigalaxy's settings folder and install folder in a home, and the
# player's environment.
PLACES = {
    "~/GOG Games": (".config/minigalaxy", None, {}),
    "the install_dir of its settings": (".config/minigalaxy", "Spiele/GOG", {}),
    "XDG_CONFIG_HOME's settings": ("elsewhere/minigalaxy", "ゲーム/GOG", {"XDG_CONFIG_HOME": "{home}/elsewhere"}),
    "the Flatpak's settings": (".var/app/io.github.sharkwouter.Minigalaxy/config/minigalaxy", "Flatpak games", {}),
}


@pytest.mark.parametrize("place", sorted(PLACES))
def test_minigalaxys_game_prefix_is_found_with_its_name(release, tmp_path, sketch, machine, wine, place):
    home = tmp_path / "home"
    config, install_dir, env = PLACES[place]
    env = {name: value.format(home=home) for name, value in env.items()}
    install = str(home / (install_dir or "GOG Games"))
    homes.minigalaxy_config(str(home / config), install_dir=install if install_dir else None)
    prefix = homes.minigalaxy_game(install, NAME, 1207658924, sketch)
    status, _, output = players.dry_run(release, home, machine, **env)
    plan = players.plan(output)
    assert status == 0 and plan["prefix"] == prefix, output
    assert plan["game"] == "%s (Minigalaxy)" % NAME and plan["build hints"] == '"system"'


def test_a_games_custom_wine_is_the_build_it_runs_with(release, tmp_path, sketch):
    home = tmp_path / "home"
    record = str(tmp_path / "calls")
    builds = {name: homes.fake_build(str(home / "wines" / name), 1600000011, record) for name in ("first", "chosen")}
    prefix = homes.minigalaxy_game(str(home / "GOG Games"), NAME, 1207658924, sketch)
    homes.stamp_prefix(prefix, "1600000011")
    homes.minigalaxy_config(str(home / ".config" / "minigalaxy"), custom_wine={
        "Marquell Directors Cut": os.path.join(builds["chosen"], "bin", "wine")})
    status, _, output = players.dry_run(release, home)
    plan = players.plan(output)
    assert status == 0 and plan["build folder"] == builds["chosen"], output
