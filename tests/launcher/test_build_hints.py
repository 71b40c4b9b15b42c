"""A game launcher's hint for a build, from the release as a player starts
it: Heroic names a game's build by a path under ~/.config, where the
launcher finds Heroic's builds too; with ~/.config a link to another drive,
the path as Heroic wrote it (through the link, or by the real folder, as
Heroic saw it when the player picked it) names the same build, one of two
copies whose wine.inf carries the prefix's stamp."""

import os

import pytest

import homes
import players

STAMP = "1600000007"


@pytest.mark.parametrize("written", ["through the link", "by its real folder"])
def test_heroics_path_for_a_build_through_a_linked_config_folder_names_it(release, tmp_path, sketch, written):
    home = tmp_path / "home"
    home.mkdir()
    elsewhere = tmp_path / "drive" / "config"
    elsewhere.mkdir(parents=True)
    os.symlink(str(elsewhere), str(home / ".config"))
    tools = home / ".config" / "heroic" / "tools" / "wine"
    for name in ("Wine-GE-copy-a", "Wine-GE-copy-b"):
        homes.fake_build(str(tools / name), STAMP, str(tmp_path / "calls"))
    prefix = sketch(str(home / "Games" / "Heroic" / "Prefixes" / "default" / "Marquell"))
    homes.stamp_prefix(prefix, STAMP)
    config = home / ".config" if written == "through the link" else elsewhere
    homes.heroic_game(str(home), "Marquell", prefix, name="Wine-GE-Proton8-26",
                      bin_path=str(config / "heroic" / "tools" / "wine" / "Wine-GE-copy-b" / "bin" / "wine"))
    status, _, output = players.dry_run(release, home)
    assert status == 0, output
    lines = dict(line.split(": ", 1) for line in output.splitlines() if ": " in line)
    assert lines["prefix"] == prefix and os.path.basename(lines["build folder"]) == "Wine-GE-copy-b", output
    assert "it is the first that the prefix's game launcher names for it" in lines["build chosen as"]
