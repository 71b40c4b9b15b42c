"""With one prefix found, the line that says which prefix is used and the
dry run's plan (its game line) name the game and the game launcher that
keeps it, as the choice between several does; from the release as a
player starts it."""

import json
import os

import pytest

import homes
import players


def steam_game(home, sketch):
    steam = homes.SteamHome(str(home))
    return steam.add_game(480, "Spacewar", sketch), "Spacewar", "Steam"


def heroic_game(home, sketch):
    """A GOG game in Heroic, named by its store's library (Heroic's
    store_cache/gog_library.json)."""
    prefix = sketch(str(home / "Games" / "Heroic" / "Prefixes" / "Marquell"))
    homes.heroic_game(str(home), "1207658924", prefix)
    homes.write(str(home / ".config" / "heroic" / "store_cache" / "gog_library.json"),
                json.dumps({"games": [{"app_name": "1207658924", "title": "マーク・エル"}]}))
    return prefix, "マーク・エル", "Heroic"


def faugus_game(home, sketch):
    prefix = homes.umu_folder(str(home / "Faugus" / "marquell"), sketch)
    homes.faugus_games(str(home / ".local" / "share" / "faugus-launcher"),
                       [{"title": "Marquell", "prefix": prefix, "runner": ""}])
    return prefix, "Marquell", "Faugus Launcher"


def bottle(home, sketch):
    return homes.bottle(str(home), "Marquell bottle", "soda-7.0-9", sketch), "Marquell bottle", "Bottles"


KEEPERS = {"Steam": steam_game, "Heroic": heroic_game, "Faugus Launcher": faugus_game, "Bottles": bottle}


@pytest.mark.parametrize("keeper", sorted(KEEPERS))
def test_the_line_and_the_plan_name_the_game_and_its_game_launcher(release, tmp_path, sketch, machine, wine, keeper):
    home = tmp_path / "home"
    prefix, game, launcher = KEEPERS[keeper](home, sketch)
    status, _, output = players.dry_run(release, home, machine)
    plan = players.plan(output)
    assert plan["prefix"] == prefix and plan["game"] == "%s (%s)" % (game, launcher), output
    assert 'Using the Wine prefix %s of the game "%s" (%s), which holds Marquell\'s settings.' % (
        prefix, game, launcher) in output


def test_a_plain_prefix_names_no_game(release, tmp_path, sketch, machine, wine):
    home = tmp_path / "home"
    prefix = sketch(str(home / ".local" / "share" / "wineprefixes" / "marquell"))
    status, _, output = players.dry_run(release, home, machine)
    assert status == 0 and players.plan(output)["game"] == "none (plain Wine's prefix)", output
    assert "Using the Wine prefix %s, which holds Marquell's settings." % prefix in output
    assert os.path.isdir(prefix)
