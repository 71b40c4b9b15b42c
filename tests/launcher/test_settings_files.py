"""A game launcher's settings file that names the prefix with Marquell's
settings, but that its reader refuses (a form that the launchers' PyYAML
never writes, not UTF-8, JSON cut short or nested deeper than json reads),
is a problem of the search, said, from the release as a player starts it:
alone, the start stops instead of taking Wine's default prefix; beside a
prefix that holds the settings, that one is used, with the word."""

import json
import os

import pytest

import homes
import players


def lutris_game_file(home, prefix, text):
    return homes.write(str(home / ".config" / "lutris" / "games" / "marquell-1712345678.yml"),
                       (text % prefix).encode("utf-8", "surrogateescape"), mode="wb")


# Each lays out, in home, a file that names prefix but that the launcher
# cannot read: its path.
def lutris_game_file_in_flow_style(home, prefix):
    return lutris_game_file(home, prefix, '{game: {prefix: "%s", arch: win64}}\n')


def lutris_game_file_not_in_utf_8(home, prefix):
    return lutris_game_file(home, prefix, "game:\n  prefix: %s\n  exe: Marquell\udcff.exe\n")  # a byte 0xff


def lutris_system_yml_with_a_block_scalar(home, prefix):
    """Where new games go, in a form that PyYAML's dumpers never write."""
    return homes.write(str(home / ".config" / "lutris" / "system.yml"),
                       "system:\n  game_path: |\n    %s\n" % os.path.dirname(prefix))


def bottles_data_yml_in_flow_style(home, prefix):
    """Where the bottles are (its custom_bottles_path)."""
    os.makedirs(str(home / ".local" / "share" / "bottles" / "bottles"))
    return homes.write(str(home / ".local" / "share" / "bottles" / "data.yml"),
                       "{custom_bottles_path: %s}\n" % os.path.dirname(prefix))


def heroic_game_settings_cut_short(home, prefix):
    path = homes.heroic_game(str(home), "Marquell", prefix)
    with open(path, encoding="utf-8") as file:
        text = file.read()
    return homes.write(path, text[: text.index(prefix) + len(prefix)])


def heroic_game_settings_nested_deeper_than_json_reads(home, prefix):
    deep = "[" * 100000 + "]" * 100000
    return homes.write(str(home / ".config" / "heroic" / "GamesConfig" / "Marquell.json"),
                       '{"Marquell": {"winePrefix": %s, "nested": %s}}' % (json.dumps(prefix), deep))


def heroics_config_json_not_json(home, prefix):
    """Where new games' prefixes go (defaultWinePrefixDir)."""
    return homes.write(str(home / ".config" / "heroic" / "config.json"),
                       "{'defaultSettings': {'defaultWinePrefixDir': '%s'}}" % os.path.dirname(prefix))


UNREADABLE = [lutris_game_file_in_flow_style, lutris_game_file_not_in_utf_8, lutris_system_yml_with_a_block_scalar,
              bottles_data_yml_in_flow_style, heroic_game_settings_cut_short,
              heroic_game_settings_nested_deeper_than_json_reads, heroics_config_json_not_json]


@pytest.mark.parametrize("lay_out", UNREADABLE, ids=[lay_out.__name__ for lay_out in UNREADABLE])
def test_a_settings_file_that_its_reader_refuses_is_a_problem_of_the_search(release, tmp_path, sketch, machine, wine,
                                                                            lay_out):
    home = tmp_path / "home"
    prefix = sketch(str(tmp_path / "Elsewhere" / "Marquell"))
    unread = lay_out(home, prefix)
    said = "The settings file %s could not be read" % unread
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 1 and plan == {} and said in output, output
    assert "not everything could be searched" in output and "was not used" in output
    # Beside a prefix that holds the settings: that one, and the word.
    default = sketch(str(home / ".wine"))
    status, plan, output = players.dry_run(release, home, machine)
    assert status == 0 and plan["prefix"] == default and said in output, output
